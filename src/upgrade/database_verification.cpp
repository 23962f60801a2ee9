/*
 * Combines the upgrade lock with the schema checks. The checks run only when the lock was granted
 * or not taken. A connection lost while locking is recorded in schema, with the driver's text.
 */
#include "upgrade/database_verification.h"

#include "runtime/session.h"

DatabaseVerification verify_database(Session& sqlca, const std::vector<SchemaCheck>& checks) {
    DatabaseVerification verification{take_verify_lock(sqlca), {}};
    if (verification.lock == LockOutcome::granted || verification.lock == LockOutcome::not_taken)
        verification.schema = verify_schema(sqlca, checks);
    if (verification.lock == LockOutcome::connection_lost) {
        verification.schema.connection_lost = true;
        verification.schema.lost_reason = sqlca.sql_error_text;
    }
    return verification;
}
