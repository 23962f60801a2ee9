#include "upgrade/database_verification.h"

DatabaseVerification verify_database(Session& sqlca, const std::vector<SchemaCheck>& checks) {
    DatabaseVerification verification{take_verify_lock(sqlca), {}};
    if (verification.lock == LockOutcome::granted || verification.lock == LockOutcome::not_taken)
        verification.schema = verify_schema(sqlca, checks);
    return verification;
}
