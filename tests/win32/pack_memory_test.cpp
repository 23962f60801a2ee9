// The builder on the store computers' 32-bit build with a directory of
// 45,000 small scripts, which once took 64 KiB of memory each while the
// package was built and ended in std::bad_alloc.
//
// Wine looks through the whole directory for every new file name (names are
// case-insensitive there), so making the scripts from inside would take most
// of an hour; the CTest fixture makes them beforehand (many_scripts.sh) and
// names their directory in DBUP_MANY_SCRIPTS.

#include "procpack/builder.h"
#include "procpack/package_format.h"
#include "recording_operator.h"
#include "runtime/list_box.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(PackMemory, BuilderPacksFortyFiveThousandSmallScripts) {
    const char* const named = std::getenv("DBUP_MANY_SCRIPTS");
    if (named == nullptr) GTEST_SKIP() << "DBUP_MANY_SCRIPTS names no directory of scripts (made by the CTest fixture)";
    const std::filesystem::path source(named);
    TempDir dir;
    Transcript transcript;
    RecordingOperator ops(transcript);
    ListBox listing;

    ASSERT_TRUE(build_package(ops, listing, source, dir.path() / "db.dat")) << testing::PrintToString(transcript.lines());

    ASSERT_EQ(listing.count(), 45000);
    const std::string package = read_bytes(dir.path() / "db.dat");
    const PackageSplit split = split_package(package);
    ASSERT_EQ(split.entries.size(), 45000u);
    EXPECT_EQ(split.entries.front().name, "p100000.sql");
    EXPECT_EQ(reverse_bytes(split.entries.back().reversed_body), "create procedure p as begin select 1 end\r\n");
}

}  // namespace
