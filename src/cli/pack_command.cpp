#include "cli/command_arguments.h"
#include "cli/commands.h"
#include "cli/console_services.h"
#include "cli/terminal_text.h"
#include "procpack/builder.h"
#include "runtime/list_box.h"

#include <iostream>
#include <string>

namespace {

// The builder says why it packed nothing in its message box, the window's
// text, which is also the reason of the command's status.
class PackServices : public ConsoleServices {
public:
    using ConsoleServices::ConsoleServices;

    void message_box(const std::string& title, const std::string& text) override {
        last_text_ = text;
        ConsoleServices::message_box(title, text);
    }
    const std::string& last_text() const { return last_text_; }

private:
    std::string last_text_;
};

}  // namespace

namespace {

// The package holds every script byte for byte all the same: the developer
// hears now what the installer would refuse or garble at the store.
void warn_about(const std::vector<ScriptWarning>& warnings, int packed) {
    for (const ScriptWarning& warning : warnings)
        for (const ScriptProblem problem : warning.problems)
            std::cerr << "dbupgrade: pack: warning: " << name_for_terminal(warning.name) << ": "
                      << problem_and_remedy(problem) << '\n';
    if (!warnings.empty())
        std::cerr << "dbupgrade: pack: warning: " << warnings.size() << " of " << packed
                  << " scripts will not install as they are; they are packed as they are all the same\n";
}

}  // namespace

int pack_command(const Arguments& args) {
    ParsedArguments parsed;
    int status = kExitDone;
    if (!parse_arguments(args, "pack SRC_DIR [-o FILE]", 1, {"-o"}, parsed, status)) return status;
    const std::string out_file = parsed.option("-o", "db.dat");

    PackServices ops(std::cout);
    ListBox listing;
    if (!build_package(ops, listing, path_argument(parsed.positional[0]), path_argument(out_file)))
        return command_failed("pack", ops.last_text().empty() ? "no package written" : ops.last_text(), kExitUsage);
    std::cout << listing.count() << " scripts packed into " << argument_for_terminal(out_file) << '\n';
    warn_about(packed_script_warnings(path_argument(out_file)), listing.count());
    return kExitDone;
}
