#include "added_step.h"

UpgradeStep step_20250101() {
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

const StepCatalogue& catalogue_with_added_step() {
    static const StepCatalogue catalogue = [] {
        std::vector<UpgradeStep> steps = shipped_catalogue().steps();
        steps.push_back(step_20250101());
        return StepCatalogue(std::move(steps));
    }();
    return catalogue;
}
