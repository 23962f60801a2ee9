#include "upgrade/catalogue_position.h"

#include "runtime/ascii_text.h"

#include <string>
#include <string_view>

namespace {

constexpr std::size_t kHeadLength = 60;

// The statement up to its first tab, cut at a blank once it grows past
// kHeadLength bytes. A blank is never part of a GBK character, so the cut
// cannot split one.
std::string statement_head(std::string_view text) {
    std::string_view head = trim_spaces(text.substr(0, text.find('\t')));
    if (head.size() <= kHeadLength) return std::string(head);
    const std::size_t blank = head.rfind(' ', kHeadLength);
    if (blank == std::string_view::npos) return std::string(head);
    return std::string(trim_spaces(head.substr(0, blank))) + " ...";
}

}  // namespace

const CatalogueEntry* catalogue_entry_at(const StepCatalogue& catalogue, CataloguePosition position) {
    int number = 0;
    for (const CatalogueEntry& entry : catalogue.entries())
        if (entry.step == position.step && ++number == position.number) return &entry;
    return nullptr;
}

CataloguePosition script_dir_rebuild_position(const StepCatalogue& catalogue) {
    CataloguePosition position{{}, 0};
    for (const CatalogueEntry& entry : catalogue.entries()) {
        if (entry.step != position.step) position = {entry.step, 0};
        ++position.number;
        if (entry.kind == EntryKind::script_dir_rebuild) return position;
    }
    return {{}, 0};
}

std::string describe_position(const StepCatalogue& catalogue, CataloguePosition position) {
    std::string words = "step " + std::string(position.step) + ", statement " + std::to_string(position.number);
    const CatalogueEntry* entry = catalogue_entry_at(catalogue, position);
    if (entry && !entry->text.empty()) words += " (" + statement_head(entry->text) + ")";
    return words;
}
