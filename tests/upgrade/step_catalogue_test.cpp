#include "upgrade/step_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<CatalogueEntry> entries_of(const std::string& step) {
    std::vector<CatalogueEntry> found;
    for (const CatalogueEntry& entry : step_catalogue())
        if (entry.step == step) found.push_back(entry);
    return found;
}

std::ptrdiff_t statements_in(const std::vector<CatalogueEntry>& entries) {
    return std::count_if(entries.begin(), entries.end(),
                         [](const CatalogueEntry& entry) { return entry.kind == EntryKind::statement; });
}

std::string hex(const std::string& bytes) {
    std::string out;
    char pair[3];
    for (const unsigned char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", c);
        out += pair;
    }
    return out;
}

TEST(StepCatalogue, StepsRunInOrderWithTheirStatementCounts) {
    std::vector<std::string> order;
    for (const CatalogueEntry& entry : step_catalogue())
        if (order.empty() || order.back() != entry.step) order.push_back(entry.step);
    EXPECT_EQ(order, (std::vector<std::string>{"00000000", "20151227", "20170521"}));

    EXPECT_EQ(statements_in(entries_of("00000000")), 16);
    EXPECT_EQ(statements_in(entries_of("20151227")), 14);
    EXPECT_EQ(statements_in(entries_of("20170521")), 50);
}

TEST(StepCatalogue, TheRebuildCallStandsBetweenTheVersionLabelAndTheRights) {
    const auto last = entries_of("20170521");
    ASSERT_EQ(last.size(), 51u);
    EXPECT_EQ(last[49].kind, EntryKind::script_dir_rebuild);
    EXPECT_FALSE(last[49].commit_after);
    EXPECT_EQ(last[48].text,
              "update t_sys_system set sys_var_value ='V8 20201126' where sys_var_id ='DataBase_Version' ");
    EXPECT_EQ(last[50].text.rfind("insert t_sys_oper_grant select distinct ", 0), 0u);
    EXPECT_EQ(std::count_if(step_catalogue().begin(), step_catalogue().end(),
                            [](const CatalogueEntry& entry) { return entry.kind == EntryKind::script_dir_rebuild; }),
              1);
}

TEST(StepCatalogue, OnlyTheSeventhRenumberingStatementCommitsTheFirstSix) {
    const auto second = entries_of("20151227");
    for (std::size_t i = 0; i < second.size(); ++i) EXPECT_EQ(second[i].commit_after, i >= 6) << second[i].text;
    for (const std::string step : {"00000000", "20170521"})
        for (const CatalogueEntry& entry : entries_of(step))
            EXPECT_EQ(entry.commit_after, entry.kind == EntryKind::statement) << entry.text;
}

TEST(StepCatalogue, TextsHoldRealTabsAndNoBackslash) {
    std::ptrdiff_t tabs = 0;
    for (const CatalogueEntry& entry : step_catalogue()) {
        tabs += std::count(entry.text.begin(), entry.text.end(), '\t');
        EXPECT_EQ(entry.text.find('\\'), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find('\n'), std::string::npos) << entry.text;
    }
    EXPECT_EQ(tabs, 124);
    EXPECT_EQ(entries_of("00000000")[3].text,
              "ALTER TABLE [dbo].[t_rm_market] WITH NOCHECK ADD \tCONSTRAINT [PK_t_rm_market] PRIMARY KEY  CLUSTERED "
              "\t(\t\t[com_no]\t)  ON [PRIMARY]");
}

TEST(StepCatalogue, ChineseTextIsSentAsGbk) {
    EXPECT_EQ(hex(entries_of("00000000")[0].text),
              "696e7365727420696e746f20745f7379735f6d656e752076616c756573202820274234303427202c2027"
              "cfb5cdb3d6d8d0c2bda8d5cb"  // 系统重新建账
              "27202c2027775f7379735f73797374656d5f726573657427202c20274f54485227202c20275227202c20274e554c4c27202c20"
              "2731313030303027202c20273027202c20273027202c20273027202c20273027202c204e554c4c202920");
}

}  // namespace
