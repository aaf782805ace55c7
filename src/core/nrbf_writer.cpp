/*
 * Serialises a SaveData into the binary save format in one pass over a buffer sized beforehand.
 * Records that are the same in every save are built once through Out into a Template; each
 * encode_save call then copies those blocks and writes the flags, list counts and items between
 * them through a raw pointer. That pointer is not checked against the end of the buffer, so the
 * size sum and the writes that follow it have to change together.
 */
#include "core/nrbf_writer.h"

#include <cstring>

namespace lk {
namespace {

using namespace nrbf;

// Ids as BinaryFormatter hands them out: root 1, library 2, then in order of
// first reference.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
// The six flag arrays take ids 3 to 8, which leaves 9 for the list and 10 for its item array; a
// seventh array would shift both.
constexpr std::int32_t kFirstFlagsId = 3;
constexpr std::int32_t kListId = 9;
constexpr std::int32_t kItemsId = 10;

class Out {
public:
    explicit Out(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void i32(std::int32_t v) {
        auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    // The length goes out seven bits at a time, low group first, with the top bit set on each byte
    // but the last: 300 becomes 0xAC 0x02, while a length below 128 takes one byte.
    void str(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        while (n >= 0x80) {
            u8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        u8(static_cast<std::uint8_t>(n));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

// Everything before the first flag byte never changes, nor do the records
// between the arrays; they are built once and copied.
struct Template {
    std::vector<std::uint8_t> head;          // header .. first array's header
    std::vector<std::uint8_t> array_header[6];
    std::vector<std::uint8_t> list_head;     // ArrayList record up to its _size
};

const Template& save_template() {
    static const Template t = [] {
        Template r;
        Out o(r.head);
        o.u8(SerializedStreamHeader);
        o.i32(kRootId);
        o.i32(-1);  // no header records
        o.i32(1);
        o.i32(0);

        o.u8(BinaryLibrary);
        o.i32(kLibraryId);
        o.str(library_name);

        o.u8(ClassWithMembersAndTypes);
        o.i32(kRootId);
        o.str(save_class);
        o.i32(8);
        for (auto name : flag_members) o.str(name);
        o.str(inv_member);
        o.str(resume_member);
        // The type bytes of all eight members come first, then their extra type details in the
        // same member order, so the list's class name sits between the array element types and the
        // type of resume.
        for (int i = 0; i < 6; ++i) o.u8(BtPrimitiveArray);
        o.u8(BtSystemClass);
        o.u8(BtPrimitive);
        for (int i = 0; i < 6; ++i) o.u8(PtBoolean);
        o.str(list_class);
        o.u8(PtBoolean);
        o.i32(kLibraryId);

        // Seven members are references whose contents follow as records of their own. The eighth,
        // resume, is a primitive stored inline, so the head stops here and encode_save writes that
        // byte next.
        for (std::int32_t id = kFirstFlagsId; id <= kListId; ++id) {
            o.u8(MemberReference);
            o.i32(id);
        }

        for (int i = 0; i < 6; ++i) {
            Out a(r.array_header[i]);
            a.u8(ArraySinglePrimitive);
            a.i32(kFirstFlagsId + i);
            a.i32(static_cast<std::int32_t>(SaveData::flag_count));
            a.u8(PtBoolean);
        }

        Out l(r.list_head);
        l.u8(SystemClassWithMembersAndTypes);
        l.i32(kListId);
        l.str(list_class);
        l.i32(3);
        for (auto name : list_members) l.str(name);
        l.u8(BtObjectArray);
        l.u8(BtPrimitive);
        l.u8(BtPrimitive);
        l.u8(PtInt32);
        l.u8(PtInt32);
        l.u8(MemberReference);
        l.i32(kItemsId);
        return r;
    }();
    return t;
}

std::uint8_t* put(std::uint8_t* p, const std::vector<std::uint8_t>& bytes) {
    std::memcpy(p, bytes.data(), bytes.size());
    return p + bytes.size();
}

std::uint8_t* put_i32(std::uint8_t* p, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16);
    p[3] = static_cast<std::uint8_t>(u >> 24);
    return p + 4;
}

} // namespace

void encode_save(const SaveData& save, std::vector<std::uint8_t>& out) {
    const Template& t = save_template();
    // Must keep the order of flag_members, because position alone ties each array to its id and
    // name.
    const SaveData::Flags* flags[6] = {&save.hit_arr,  &save.obj_eff_arr1, &save.obj_arr,
                                       &save.seen_arr, &save.code_arr,     &save.door_arr};
    const InvList& list = save.inv_arr;
    const std::size_t size = list.size();
    // The invariant capacity >= size holds for every InvList.
    const std::size_t nulls = static_cast<std::size_t>(list.capacity()) - size;

    std::size_t total = t.head.size() + 1;
    for (auto& h : t.array_header) total += h.size() + SaveData::flag_count;
    total += t.list_head.size() + 8;  // _size, _version
    total += 9 + 6 * size;           // item array header and items
    // Bytes of the null run, by the same cases as the branches at the end: capacity 16 with 3
    // items leaves 13 nulls, hence 2 bytes.
    total += nulls == 0 ? 0 : nulls == 1 ? 1 : nulls < 256 ? 2 : 5;
    total += 1;  // MessageEnd

    // Resizing may move the storage, so the write pointer is taken only afterwards.
    out.resize(total);
    std::uint8_t* p = put(out.data(), t.head);
    *p++ = save.resume ? 1 : 0;
    for (int i = 0; i < 6; ++i) {
        p = put(p, t.array_header[i]);
        for (bool b : *flags[i]) *p++ = b ? 1 : 0;
    }
    p = put(p, t.list_head);
    p = put_i32(p, static_cast<std::int32_t>(size));
    p = put_i32(p, list.version());

    *p++ = ArraySingleObject;
    p = put_i32(p, kItemsId);
    // The declared length is the capacity, so the items and the null run together have to fill it
    // exactly.
    p = put_i32(p, list.capacity());
    for (int v : list) {
        *p++ = MemberPrimitiveTyped;
        *p++ = PtInt32;
        p = put_i32(p, v);
    }
    // The shortest null-run record, as BinaryFormatter picks it.
    if (nulls == 1) {
        *p++ = ObjectNull;
    } else if (nulls >= 2 && nulls < 256) {
        *p++ = ObjectNullMultiple256;
        *p++ = static_cast<std::uint8_t>(nulls);
    } else if (nulls >= 256) {
        *p++ = ObjectNullMultiple;
        p = put_i32(p, static_cast<std::int32_t>(nulls));
    }
    *p++ = MessageEnd;
}

std::vector<std::uint8_t> encode_save(const SaveData& save) {
    std::vector<std::uint8_t> out;
    encode_save(save, out);
    return out;
}

} // namespace lk
