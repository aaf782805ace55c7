/*
 * Turns the bytes of a save file into a SaveData, accepting only the object graph the game
 * declares. Parser::run reads the header and then picks a reader by each record's type byte; the
 * readers check a record while consuming it, store it in a vector for its kind and enter its id in
 * objects_. A record may refer to one further on, so links stay plain ids until MessageEnd, when
 * resolve follows them from the root and builds the result. A failed check throws through fail,
 * and decode_save turns that into false and a message.
 */
#include "core/nrbf_reader.h"

#include <cstdio>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/nrbf_writer.h"

namespace lk {
namespace {

using namespace nrbf;

// Thrown only inside this file and caught in decode_save; it keeps every
// check a single line.
struct ParseError {
    std::string text;
};

// Being noreturn, it lets callers end a switch case or a function with it and give no value.
[[noreturn]] void fail(std::string text) { throw ParseError{std::move(text)}; }

std::string hex(std::uint8_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

std::string at(std::size_t offset) { return "at byte " + std::to_string(offset); }

// Names come from the file: shown escaped and cut short.
std::string quoted(std::string_view s) {
    // Counts bytes before escaping. One byte can become four characters, so a name shows as at
    // most 256 plus its quotes and dots.
    constexpr std::size_t kShown = 64;
    const bool cut = s.size() > kShown;
    if (cut) s = s.substr(0, kShown);
    std::string out = "\"";
    // Unsigned, so a byte such as 0xE9 prints as two hex digits and not as a negative number's
    // many.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out + (cut ? "\"..." : "\"");
}

// The kinds of object a save may hold; an Entry's kind tells which vector its index belongs to.
enum class Kind { Save, Flags, List, Items };

const char* kind_name(Kind k) {
    switch (k) {
    case Kind::Save: return "a Global+SaveData";
    case Kind::Flags: return "a Boolean array";
    case Kind::List: return "an ArrayList";
    case Kind::Items: return "an object array";
    }
    return "?";
}

// One save record as read, its links still unresolved ids. offset is where the record's type byte
// stands.
struct SaveRecord {
    std::int32_t id;
    std::size_t offset;
    // Referenced ids, member order: the six flag arrays, then the list.
    std::int32_t refs[7];
    bool resume;
};

// One flag array, already checked for length and for values of 0 or 1.
struct FlagsRecord {
    std::int32_t id;
    std::size_t offset;
    SaveData::Flags flags;
};

// One ArrayList record. size and version are stored as read; size is judged in resolve, once the
// item array it must fit is known.
struct ListRecord {
    std::int32_t id;
    std::size_t offset;
    std::int32_t items_ref;
    std::int32_t size;
    std::int32_t version;
};

// One object array. For length 8 holding 5, 0 and a null run of 6, length is 8, values is {5, 0}
// and late_item stays -1; the nulls take no memory.
struct ItemsRecord {
    std::int32_t id;
    std::size_t offset;
    std::int32_t length;
    // The Int32 items before the first null.
    std::vector<int> values;
    // First Int32 item found after a null, if any: never valid for this list.
    std::int64_t late_item = -1;
};

// Where to find an object by id. It holds an index and not a pointer, since the vectors move their
// elements as they grow. lookup sets reached, and resolve refuses objects left without it.
struct Entry {
    Kind kind;
    std::size_t index;   // into the vector of its kind
    std::size_t offset;  // of its record
    bool reached = false;
};

// What a class record must declare for one member.
struct MemberSpec {
    std::string_view name;
    std::uint8_t binary_type;
    std::uint8_t primitive;        // for Primitive and PrimitiveArray
    std::string_view system_class;  // for SystemClass
};

// The positions matter: 0 to 5 are the flag arrays, 6 the inventory list and 7 the resume flag.
// read_save branches on them and resolve uses them to index refs, whatever order the file itself
// has.
constexpr MemberSpec kSaveMembers[8] = {
    {flag_members[0], BtPrimitiveArray, PtBoolean, {}},
    {flag_members[1], BtPrimitiveArray, PtBoolean, {}},
    {flag_members[2], BtPrimitiveArray, PtBoolean, {}},
    {flag_members[3], BtPrimitiveArray, PtBoolean, {}},
    {flag_members[4], BtPrimitiveArray, PtBoolean, {}},
    {flag_members[5], BtPrimitiveArray, PtBoolean, {}},
    {inv_member, BtSystemClass, 0, list_class},
    {resume_member, BtPrimitive, PtBoolean, {}},
};

// read_list relies on these positions: 0 is the item array, 1 the size, 2 the version.
constexpr MemberSpec kListMembers[3] = {
    {list_members[0], BtObjectArray, 0, {}},
    {list_members[1], BtPrimitive, PtInt32, {}},
    {list_members[2], BtPrimitive, PtInt32, {}},
};

// Reads one file in one pass. An instance is meant for a single run, as its position and tables
// are not reset, and the bytes given to it must outlive it because it keeps a view of them.
class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    SaveData run() {
        read_header();
        while (true) {
            // Reaching the end between two records is an error too: without its MessageEnd a file
            // may have been cut off exactly there.
            if (pos_ >= bytes_.size()) fail("missing MessageEnd: the file ends " + at(pos_));
            // The offset of the type byte, handed to the readers so their messages can point at
            // the record's beginning.
            const std::size_t start = pos_;
            const std::uint8_t type = u8("record type");
            switch (type) {
            case BinaryLibrary: read_library(start); break;
            case ClassWithMembersAndTypes: read_save(start); break;
            case SystemClassWithMembersAndTypes: read_list(start); break;
            case ArraySinglePrimitive: read_flags(start); break;
            case ArraySingleObject: read_items(start); break;
            case MessageEnd:
                if (pos_ != bytes_.size())
                    fail(std::to_string(bytes_.size() - pos_) + " trailing bytes after MessageEnd " + at(pos_));
                // Links can be followed only now, when every record has been read.
                return resolve();
            default: fail("unexpected record type " + hex(type) + " " + at(start));
            }
        }
    }

private:
    // ---- primitive reads; `what` names the field for the truncation message
    void need(std::size_t n, const char* what) {
        // pos_ stays within the size, so this subtraction cannot wrap, whereas pos_ + n might for
        // a huge n.
        if (bytes_.size() - pos_ < n)
            fail("truncated " + at(pos_) + " while reading " + what);
    }
    std::uint8_t u8(const char* what) {
        need(1, what);
        return bytes_[pos_++];
    }
    std::int32_t i32(const char* what) {
        need(4, what);
        std::uint32_t v = 0;
        // Least significant byte first, whatever the host's own order: E8 03 00 00 gives 0xE8 +
        // 0x300 = 1000. Built unsigned, so the top byte is not shifted into a sign bit.
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes_[pos_ + i]} << (8 * i);
        pos_ += 4;
        return static_cast<std::int32_t>(v);
    }
    // LengthPrefixedString: 7-bit encoded length, then UTF-8. Only compared
    // against ASCII names, so its bytes are not validated further.
    std::string_view str(const char* what) {
        const std::size_t start = pos_;
        std::uint32_t len = 0;
        for (int i = 0;; ++i) {
            const std::uint8_t b = u8(what);
            // Four bytes have supplied 28 bits, so the fifth may add just three to stay within 31.
            // The mask also refuses its continuation bit, which ends the loop at five bytes.
            if (i == 4 && (b & 0xF8) != 0) fail("invalid string length " + at(start) + " in " + what);
            // Low seven bits first: AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
            len |= std::uint32_t{b & 0x7Fu} << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        if (bytes_.size() - pos_ < len)
            fail("truncated " + at(start) + " while reading " + what + " (" + std::to_string(len) +
                 " bytes declared)");
        // A view into the input, not a copy; it lasts as long as the file's bytes do.
        std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), len);
        pos_ += len;
        return s;
    }

    // ---- records
    void read_header() {
        const std::size_t start = pos_;
        const std::uint8_t type = u8("SerializationHeaderRecord");
        if (type != SerializedStreamHeader)
            fail("unexpected record type " + hex(type) + " " + at(start) + ", expected SerializationHeaderRecord");
        // Kept for resolve, because the object it names has not been read yet.
        root_id_ = i32("SerializationHeaderRecord RootId");
        (void)i32("SerializationHeaderRecord HeaderId");
        const std::size_t version_at = pos_;
        const std::int32_t major = i32("SerializationHeaderRecord MajorVersion");
        const std::int32_t minor = i32("SerializationHeaderRecord MinorVersion");
        if (major != 1 || minor != 0)
            fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor) + " " +
                 at(version_at) + ", expected 1.0");
    }

    void read_library(std::size_t start) {
        const std::int32_t id = i32("BinaryLibrary LibraryId");
        (void)str("BinaryLibrary LibraryName");
        // insert reports false in second when the id was already declared.
        if (!libraries_.insert(id).second)
            fail("duplicate library id " + std::to_string(id) + " " + at(start));
    }

    void add_object(std::int32_t id, Kind kind, std::size_t index, std::size_t offset) {
        // All kinds share one id space. try_emplace leaves an existing entry as it was, so the
        // message can say where the id was first used.
        auto [it, inserted] = objects_.try_emplace(id, Entry{kind, index, offset});
        if (!inserted)
            fail("duplicate object id " + std::to_string(id) + " " + at(offset) + " (first used " +
                 at(it->second.offset) + ")");
    }

    // ClassInfo and MemberTypeInfo, checked against `spec`. Returns the
    // object id; `order[i]` is the index in the member table of the i-th member in the file.
    template <std::size_t N>
    std::int32_t read_class_head(const char* record, std::string_view class_name,
                                 const MemberSpec (&spec)[N], std::size_t (&order)[N]) {
        // The head is stored in columns: all the names, then all the type bytes, then the extra
        // type data. Hence the three loops, which must run in this order to stay in step with the
        // bytes.
        const std::int32_t id = i32("class object id");
        const std::size_t name_at = pos_;
        const std::string_view name = str("class name");
        if (name != class_name) {
            // A class that is known but sits in the wrong kind of record gets its own message.
            const bool known = name == save_class || name == list_class;
            fail((known ? "class " + quoted(name) + " in a " + record + " record "
                        : "unexpected class " + quoted(name) + " ") +
                 at(name_at));
        }
        const std::size_t count_at = pos_;
        const std::int32_t count = i32("class member count");
        if (count != static_cast<std::int32_t>(N))
            fail("class " + std::string(class_name) + " " + at(count_at) + " has " + std::to_string(count) +
                 " members, expected " + std::to_string(N));
        bool seen[N] = {};
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t member_at = pos_;
            const std::string_view member = str("member name");
            std::size_t k = 0;
            while (k < N && spec[k].name != member) ++k;
            if (k == N)
                fail("unknown member " + quoted(member) + " of " + std::string(class_name) + " " + at(member_at));
            // With exactly N names, none unknown and none repeated, each declared member must be
            // present, so no separate search for missing ones is needed.
            if (seen[k])
                fail("duplicate member " + quoted(member) + " of " + std::string(class_name) + " " + at(member_at));
            seen[k] = true;
            order[i] = k;
        }
        std::uint8_t types[N];
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t type_at = pos_;
            types[i] = u8("member BinaryTypeEnum");
            // Refused before the next loop, which has to know from the type how many extra bytes
            // follow.
            if (types[i] > BtPrimitiveArray)
                fail("invalid BinaryTypeEnum " + std::to_string(types[i]) + " " + at(type_at));
        }
        for (std::size_t i = 0; i < N; ++i) {
            const MemberSpec& want = spec[order[i]];
            const std::size_t info_at = pos_;
            bool ok = types[i] == want.binary_type;
            switch (types[i]) {
            case BtPrimitive:
            // The read stands left of && so that it happens even when the type already differs; a
            // file cut off here is then reported as truncated.
            case BtPrimitiveArray: ok = u8("member AdditionalInfo") == want.primitive && ok; break;
            case BtSystemClass: ok = str("member AdditionalInfo") == want.system_class && ok; break;
            // Neither table declares a member of this type, so it is refused once its two extra
            // fields have been read.
            case BtClass:
                (void)str("member AdditionalInfo");
                (void)i32("member AdditionalInfo");
                ok = false;
                break;
            default: break;  // no additional info
            }
            if (!ok)
                fail("member " + std::string(want.name) + " of " + std::string(class_name) + " " + at(info_at) +
                     " does not have the type the game declares");
        }
        return id;
    }

    // A member that holds an object. [MS-NRBF] lets a class record stand in
    // place of its member value, but an array only ever at the top level, so
    // `read_inline` is null for array members. A BinaryLibrary may precede
    // any value.
    std::int32_t read_object_member(std::string_view member, std::uint8_t class_type,
                                    std::int32_t (Parser::*read_inline)(std::size_t)) {
        // Repeats only after a library record; anything else returns an id or fails.
        while (true) {
            const std::size_t start = pos_;
            const std::uint8_t type = u8("member value record type");
            if (type == BinaryLibrary) {
                read_library(start);
                continue;
            }
            // The id is returned unchecked, as its object may come later in the file; lookup
            // checks it.
            if (type == MemberReference) return i32("MemberReference IdRef");
            // The record read in place enters itself in objects_ and returns its id, so the caller
            // handles it just like a reference.
            if (read_inline && type == class_type) return (this->*read_inline)(start);
            if (type == ObjectNull || type == ObjectNullMultiple256 || type == ObjectNullMultiple)
                fail("member " + std::string(member) + " is null " + at(start));
            if (type == ArraySinglePrimitive || type == ArraySingleObject)
                fail("array record " + at(start) + " in place of member " + std::string(member) +
                     "; arrays are referenced, never written in place");
            fail("unexpected record type " + hex(type) + " " + at(start) + " for member " + std::string(member));
        }
    }

    std::int32_t read_save(std::size_t start) {
        std::size_t order[8];
        SaveRecord rec{};
        rec.offset = start;
        rec.id = read_class_head("ClassWithMembersAndTypes", save_class, kSaveMembers, order);
        const std::size_t lib_at = pos_;
        const std::int32_t lib = i32("ClassWithMembersAndTypes LibraryId");
        // A library must be declared before the record that uses it.
        if (!libraries_.count(lib)) fail("unknown library id " + std::to_string(lib) + " " + at(lib_at));
        // Registered before its members are read, with the index push_back will give it below.
        // That index stays right because no member can bring in another save record; allowing one
        // would break it.
        add_object(rec.id, Kind::Save, saves_.size(), start);
        // Values follow the file's member order, and order turns each into its table position, so
        // refs ends up the same for any order.
        for (std::size_t k : order) {
            const std::string_view member = kSaveMembers[k].name;
            if (k < 6) {
                rec.refs[k] = read_object_member(member, 0, nullptr);
            } else if (k == 6) {
                rec.refs[k] = read_object_member(member, SystemClassWithMembersAndTypes, &Parser::read_list);
            } else {
                const std::size_t value_at = pos_;
                const std::uint8_t v = u8("member resume");
                if (v > 1)
                    fail("member resume is " + std::to_string(v) + " " + at(value_at) + ", not 0 or 1");
                rec.resume = v == 1;
            }
        }
        saves_.push_back(rec);
        return rec.id;
    }

    std::int32_t read_list(std::size_t start) {
        std::size_t order[3];
        ListRecord rec{};
        rec.offset = start;
        rec.id = read_class_head("SystemClassWithMembersAndTypes", list_class, kListMembers, order);
        // As in read_save, the index is taken ahead of push_back; the members here cannot contain
        // another list.
        add_object(rec.id, Kind::List, lists_.size(), start);
        for (std::size_t k : order) {
            if (k == 0)
                rec.items_ref = read_object_member(list_members[0], 0, nullptr);
            else if (k == 1)
                rec.size = i32("member _size");
            else
                rec.version = i32("member _version");
        }
        lists_.push_back(rec);
        return rec.id;
    }

    void read_flags(std::size_t start) {
        const std::int32_t id = i32("ArraySinglePrimitive object id");
        const std::int32_t length = i32("ArraySinglePrimitive length");
        const std::uint8_t type = u8("ArraySinglePrimitive PrimitiveType");
        if (type != PtBoolean)
            fail("ArraySinglePrimitive " + at(start) + " holds primitive type " + std::to_string(type) +
                 ", expected Boolean");
        // Checked before any item is read, so the loop below can fill the fixed-size flags without
        // a bound of its own.
        if (length != static_cast<std::int32_t>(SaveData::flag_count))
            fail("Boolean array " + at(start) + " has length " + std::to_string(length) +
                 "; the game's flag arrays hold " + std::to_string(SaveData::flag_count));
        // One check covers the whole block, so the loop indexes straight into the bytes and pos_
        // moves once, after it.
        need(SaveData::flag_count, "ArraySinglePrimitive items");
        FlagsRecord rec{id, start, {}};
        for (std::size_t i = 0; i < SaveData::flag_count; ++i) {
            const std::uint8_t v = bytes_[pos_ + i];
            if (v > 1)
                fail("Boolean " + std::to_string(v) + " " + at(pos_ + i) + " is not 0 or 1");
            rec.flags[i] = v == 1;
        }
        pos_ += SaveData::flag_count;
        add_object(id, Kind::Flags, flags_.size(), start);
        flags_.push_back(rec);
    }

    void read_items(std::size_t start) {
        ItemsRecord rec;
        rec.id = i32("ArraySingleObject object id");
        rec.offset = start;
        const std::size_t length_at = pos_;
        rec.length = i32("ArraySingleObject length");
        if (rec.length < 0) fail("negative array length " + std::to_string(rec.length) + " " + at(length_at));
        // The only object array here is an ArrayList's, which never grows past this.
        if (rec.length > InvList::max_capacity)
            fail("object array length " + std::to_string(rec.length) + " " + at(length_at) +
                 " is more than an ArrayList holds (" + std::to_string(InvList::max_capacity) + ")");
        add_object(rec.id, Kind::Items, items_.size(), start);
        // Each step consumes input bytes (a null run counts many items for a
        // few bytes), so the loop and the vector stay bounded by the file.
        bool seen_null = false;
        // Counts array places, not records: in an array of 8, one Int32 followed by a null run of
        // 7 takes it from 0 to 1 to 8.
        std::int64_t i = 0;
        while (i < rec.length) {
            const std::size_t item_at = pos_;
            const std::uint8_t type = u8("object array item record type");
            std::int64_t run = 0;
            switch (type) {
            // A library fills no place in the array, so i stays; this continue goes on with the
            // while loop.
            case BinaryLibrary: read_library(item_at); continue;
            case MemberPrimitiveTyped: {
                const std::uint8_t prim = u8("MemberPrimitiveTyped PrimitiveType");
                if (prim != PtInt32)
                    fail("item " + std::to_string(i) + " " + at(item_at) + " has primitive type " +
                         std::to_string(prim) + ", expected Int32");
                const std::int32_t v = i32("MemberPrimitiveTyped value");
                // A number after a null is noted here and refused in resolve, where the list's
                // size is known for the message. Only the first such place is kept.
                if (seen_null) {
                    if (rec.late_item < 0) rec.late_item = i;
                } else {
                    rec.values.push_back(v);
                }
                ++i;
                continue;
            }
            case ObjectNull: run = 1; break;
            // The two run records differ in the width of their count: one byte here, four in the
            // next.
            case ObjectNullMultiple256: run = u8("ObjectNullMultiple256 count"); break;
            case ObjectNullMultiple: run = i32("ObjectNullMultiple count"); break;
            default:
                fail("unexpected record type " + hex(type) + " " + at(item_at) + " for item " + std::to_string(i) +
                     " of an object array; items must be Int32 or null");
            }
            // A run of 0 or less would leave i standing still or move it back.
            if (run < 1) fail("null run of " + std::to_string(run) + " " + at(item_at));
            // Keeps i from passing the length, so the loop ends with every place accounted for.
            if (run > rec.length - i)
                fail("null run of " + std::to_string(run) + " " + at(item_at) + " is longer than the " +
                     std::to_string(rec.length - i) + " items left in the array");
            seen_null = true;
            i += run;
        }
        items_.push_back(std::move(rec));
    }

    // ---- the graph
    // `from` names the referring member, "<prefix><name>"; built only for a message.
    Entry& lookup(std::int32_t id, Kind want, std::string_view prefix, std::string_view name,
                  const std::int32_t* ancestors, std::size_t ancestor_count) {
        auto from = [&] { return std::string(prefix) + std::string(name); };
        // Tested before the kind, which would also refuse an ancestor but with a message that
        // hides the cycle.
        for (std::size_t i = 0; i < ancestor_count; ++i)
            if (ancestors[i] == id)
                fail("cyclic reference: " + from() + " refers to object " + std::to_string(id) +
                     ", which contains it");
        auto it = objects_.find(id);
        if (it == objects_.end())
            fail("dangling reference: " + from() + " refers to object " + std::to_string(id) +
                 ", which is not in the file");
        if (it->second.kind != want)
            fail(from() + " refers to object " + std::to_string(id) + " (" + at(it->second.offset) +
                 "), " + kind_name(it->second.kind) + ", expected " + kind_name(want));
        // Marks the object as part of the save for the search for strays in resolve.
        it->second.reached = true;
        return it->second;
    }

    // Checks the graph from the root down, then the list's size against its items, then looks for
    // strays. The order matters for the last step, which needs every lookup done.
    SaveData resolve() {
        auto root = objects_.find(root_id_);
        if (root == objects_.end()) fail("the root object " + std::to_string(root_id_) + " is not in the file");
        if (root->second.kind != Kind::Save)
            fail("the root object " + std::to_string(root_id_) + " is " + kind_name(root->second.kind) +
                 ", expected Global+SaveData");
        // Nothing refers to the root, so without this it would be reported as a stray itself.
        root->second.reached = true;
        const SaveRecord& save = saves_[root->second.index];

        SaveData out;
        // Slot k receives the array named flag_members[k]. Two slots swapped here would pass every
        // check and load flags into the wrong field.
        SaveData::Flags* flags[6] = {&out.hit_arr,  &out.obj_eff_arr1, &out.obj_arr,
                                     &out.seen_arr, &out.code_arr,     &out.door_arr};
        std::int32_t ancestors[2] = {save.id, 0};
        for (int k = 0; k < 6; ++k) {
            *flags[k] = flags_[lookup(save.refs[k], Kind::Flags, "member ", flag_members[k], ancestors, 1).index].flags;
        }
        const ListRecord& list = lists_[lookup(save.refs[6], Kind::List, "member ", inv_member, ancestors, 1).index];
        // The list joins the save as an ancestor for the next lookup, which therefore passes a
        // count of 2; the earlier ones pass 1.
        ancestors[1] = list.id;
        const ItemsRecord& items =
            items_[lookup(list.items_ref, Kind::Items, "ArrayList.", list_members[0], ancestors, 2).index];

        if (list.size < 0) fail("ArrayList._size " + std::to_string(list.size) + " is negative");
        if (list.size > items.length)
            fail("ArrayList._size " + std::to_string(list.size) + " is larger than its item array (" +
                 std::to_string(items.length) + ")");
        const auto size = static_cast<std::size_t>(list.size);
        // values stops at the first null, so when it is shorter than the size its length is that
        // null's index: {5, 0} with size 3 reports entry 2.
        if (items.values.size() < size)
            fail("inventory entry " + std::to_string(items.values.size()) + " is null");
        // Places past the size must be null: {5, 0} with size 1 is refused for the entry at 1.
        if (items.values.size() > size || items.late_item >= 0)
            fail("ArrayList item array holds an entry at " +
                 std::to_string(items.values.size() > size ? size : static_cast<std::size_t>(items.late_item)) +
                 ", past its _size " + std::to_string(size));

        // Every object must belong to the save; report the earliest stray one.
        const Entry* stray = nullptr;
        // The map has no fixed order, so the lowest offset decides which stray is named.
        std::int32_t stray_id = 0;
        for (auto& [id, e] : objects_)
            if (!e.reached && (!stray || e.offset < stray->offset)) stray = &e, stray_id = id;
        if (stray)
            fail("object " + std::to_string(stray_id) + " (" + at(stray->offset) +
                 ") is not referenced from the root");

        // The item array's length becomes the list's capacity, so a list of 2 in an array of 8
        // keeps capacity 8.
        out.inv_arr = InvList::restore(items.values, items.length, list.version);
        out.resume = save.resume;
        return out;
    }

    std::span<const std::uint8_t> bytes_;
    // The next unread byte. The readers check the bytes left before moving it, so it does not pass
    // the end.
    std::size_t pos_ = 0;
    std::int32_t root_id_ = 0;
    std::unordered_set<std::int32_t> libraries_;
    // Objects of every kind by id; the vectors below hold their contents.
    std::unordered_map<std::int32_t, Entry> objects_;
    std::vector<SaveRecord> saves_;
    std::vector<FlagsRecord> flags_;
    std::vector<ListRecord> lists_;
    std::vector<ItemsRecord> items_;
};

} // namespace

// Returns true with out filled, or false with the reason in error. The size limit is tested before
// parsing begins, which bounds the work a file can cause.
bool decode_save(std::span<const std::uint8_t> bytes, SaveData& out, std::string& error) {
    if (bytes.size() > max_save_bytes) {
        error = "file is " + std::to_string(bytes.size()) + " bytes; a save file is at most " +
                std::to_string(max_save_bytes) + " bytes";
        return false;
    }
    try {
        // Assigned after run has returned, so a file that fails partway leaves the caller's data
        // as it was.
        out = Parser(bytes).run();
        return true;
    } catch (const ParseError& e) {
        error = e.text;
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading the save file";
    } catch (const std::exception& e) {
        // Other library errors end here as well, so they reach the caller as a message like the
        // rest.
        error = std::string("cannot read the save file: ") + e.what();
    }
    return false;
}

} // namespace lk
