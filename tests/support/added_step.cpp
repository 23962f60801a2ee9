/*
 * Builds test catalogues from the shipped steps. One has the extra step keyed 20250101 added after
 * every shipped step whose key sorts before it; the other holds only the steps keyed before
 * 20170522. Each catalogue is built on first call and then kept in a function-local static.
 */
#include "added_step.h"

UpgradeStep added_step_20250101() {
    using enum ExpectedKind;
    // clang-format off
    return {"20250101", {
        {"create table t_rm_vip_coupon ( coupon_no varchar(20) not null primary key , card_id varchar(20) null )",
         Commit::after, {{table, "t_rm_vip_coupon"}, {primary_key, "t_rm_vip_coupon"}}},
        {"alter table t_rm_vip_coupon add use_date datetime null",
         Commit::after, {{column, "t_rm_vip_coupon", "use_date"}}},
        {"create index i_vip_coupon_card on t_rm_vip_coupon ( card_id )",
         Commit::after, {{index, "t_rm_vip_coupon", "i_vip_coupon_card"}}},
    }};
    // clang-format on
}

namespace {

// Keys compare as strings, which for keys of the same length made only of digits matches numeric
// order. Steps keep their catalogue order.
std::vector<UpgradeStep> shipped_before(std::string_view key) {
    std::vector<UpgradeStep> steps;
    for (const UpgradeStep& step : shipped_catalogue().steps())
        if (step.key < key) steps.push_back(step);
    return steps;
}

}  // namespace

const StepCatalogue& catalogue_with_added_step() {
    static const StepCatalogue catalogue = [] {
        std::vector<UpgradeStep> steps = shipped_before("20250101");
        steps.push_back(added_step_20250101());
        return StepCatalogue(std::move(steps));
    }();
    return catalogue;
}

const StepCatalogue& first_three_steps() {
    static const StepCatalogue catalogue(shipped_before("20170522"));
    return catalogue;
}
