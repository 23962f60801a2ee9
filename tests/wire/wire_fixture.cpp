#include "wire_fixture.h"

#include "statements.h"

Lines connection_requests(const std::string& database) {
    return {
        "login: vantrel/qorbimt db=" + database,
        // lock "RU": FreeTDS sets the isolation level with a batch of its own.
        "batch: SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED",
        "batch: use master",
        "batch: " + statements::kKelvoranQuery,
        "batch: use [" + database + "]",
    };
}
