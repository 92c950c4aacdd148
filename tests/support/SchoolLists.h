#pragma once
// A large school's registration list for the tests of the sync's school-list sources.

#include <cstdio>
#include <string>

namespace velmora::test {

// 140,000 rows (about 6 MB, CR LF line ends) of other remotes, then the rows of remotes 1A
// (Ann Smith, S1) and 2B (Bob Jones, S2) at the very end.
inline std::string LargeSchoolList() {
    std::string list;
    list.reserve(6400000);
    char row[64];
    for (int i = 0; i < 140000; ++i) {
        std::snprintf(row, sizeof row, "%08X,Lastname%06d,Firstname%06d,U%09d\r\n", 0x100000 + i, i, i, i);
        list += row;
    }
    return list + "1A,Smith,Ann,S1\r\n2B,Jones,Bob,S2\r\n";
}

}  // namespace velmora::test
