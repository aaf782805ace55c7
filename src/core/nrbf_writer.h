#pragma once
// The save file writer: [MS-NRBF] (.NET Remoting Binary Format), byte for byte
// what BinaryFormatter writes for the game's Global+SaveData record.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/save_data.h"

namespace lk {

std::vector<std::uint8_t> encode_save(const SaveData& save);
// The same into `out` (replaced), for callers that keep one buffer.
void encode_save(const SaveData& save, std::vector<std::uint8_t>& out);

namespace nrbf {

// Record types ([MS-NRBF] RecordTypeEnumeration) this codec knows.
enum RecordType : std::uint8_t {
    SerializedStreamHeader = 0x00,
    SystemClassWithMembersAndTypes = 0x04,
    ClassWithMembersAndTypes = 0x05,
    MemberPrimitiveTyped = 0x08,
    MemberReference = 0x09,
    ObjectNull = 0x0A,
    MessageEnd = 0x0B,
    BinaryLibrary = 0x0C,
    ObjectNullMultiple256 = 0x0D,
    ObjectNullMultiple = 0x0E,
    ArraySinglePrimitive = 0x0F,
    ArraySingleObject = 0x10,
};

enum BinaryType : std::uint8_t {
    BtPrimitive = 0,
    BtString = 1,
    BtObject = 2,
    BtSystemClass = 3,
    BtClass = 4,
    BtObjectArray = 5,
    BtStringArray = 6,
    BtPrimitiveArray = 7,
};

enum PrimitiveType : std::uint8_t {
    PtBoolean = 1,
    PtInt32 = 8,
};

inline constexpr std::string_view save_class = "Global+SaveData";
inline constexpr std::string_view list_class = "System.Collections.ArrayList";
// Readers do not check it; it is what the game's own assembly is called.
inline constexpr std::string_view library_name =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

inline constexpr std::string_view flag_members[6] = {"hit_arr",  "obj_eff_arr1", "obj_arr",
                                                     "seen_arr", "code_arr",     "door_arr"};
inline constexpr std::string_view inv_member = "inv_arr";
inline constexpr std::string_view resume_member = "resume";
inline constexpr std::string_view list_members[3] = {"_items", "_size", "_version"};

} // namespace nrbf
} // namespace lk
