// rebuild_timing SETTINGS_FILE: connects as the window does and runs the
// script-directory rebuild once, through the real client. A whole-process
// timing target for bench/rebuild_vs_bsqlodbc.sh.

#include "procpack/script_dir_rebuild.h"
#include "runtime/codepage.h"
#include "runtime/list_box.h"
#include "runtime/odbc_session.h"
#include "runtime/operator_services.h"
#include "runtime/settings_store.h"
#include "session/connect_db.h"

#include <iostream>

namespace {

// Messages go to standard error, away from the count that the script reads.
class StderrOperator : public OperatorServices {
public:
    void message_box(const std::string& title, const std::string& text) override {
        std::cerr << '[' << from_ansi(title) << "] " << from_ansi(text) << '\n';
    }
    void beep(int) override {}

protected:
    void push_busy_pointer() override {}
    void restore_pointer() override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: rebuild_timing SETTINGS_FILE\n";
        return 1;
    }
    const auto settings = open_settings(argv[1]);
    OdbcSession sqlca(odbc_driver_name(*settings));
    StderrOperator ops;
    std::string is_kelvoran;
    bool ib_kelvoran = false;
    if (!connect_db(sqlca, ops, *settings, is_kelvoran, ib_kelvoran)) return 2;
    ListBox listing;
    ListBox progress;
    const int failed = rebuild_from_script_dir(sqlca, ops, *settings, listing, progress).failed_batches;
    sqlca.disconnect();
    std::cout << failed << " failed batches\n";
    return failed == 0 ? 0 : 1;
}
