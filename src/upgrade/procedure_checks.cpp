#include "upgrade/procedure_checks.h"

#include "procpack/created_object.h"
#include "procpack/script_batches.h"
#include "procpack/server_kind.h"
#include "procpack/sql_scanner.h"
#include "runtime/ascii_text.h"
#include "runtime/sql_quoting.h"
#include "upgrade/catalogue_position.h"

#include <optional>

namespace {

// A name that OBJECT_ID reads as it stands; any other (a blank, a dot, a
// bracket in it) is bracketed, since OBJECT_ID would take a dot for the
// owner's and misread the rest.
bool is_regular_name(std::string_view name) {
    if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
    for (std::size_t at = 0; at < name.size(); at += gbk_character_length(name, at))
        if (!starts_word_character(name[at])) return false;
    return true;
}

// None for a name with an invalid GBK byte, which cannot be sent as it is.
std::optional<std::string> object_id(const std::string& name) {
    const std::optional<std::string> as_read = is_regular_name(name) ? std::optional(name) : bracketed(name);
    const std::optional<std::string> literal = as_read ? unicode_literal(*as_read) : std::nullopt;
    if (!literal) return std::nullopt;
    return "object_id(" + *literal + ")";
}

std::string kind_word(CreatedObject::Kind kind) {
    return kind == CreatedObject::Kind::trigger ? "trigger " : "procedure ";
}

// Both checks are none for a name that cannot be sent as it is: no object of
// the database has such a name.

// syscomments rather than OBJECTPROPERTY(..., 'IsEncrypted'), which SQL Server 2000 lacks.
std::optional<SchemaCheck> encrypted_check(const CreatedObject& object, const std::string& entry_name) {
    const std::optional<std::string> id = object_id(object.name);
    if (!id) return std::nullopt;
    return SchemaCheck{"select case when exists (select 1 from syscomments where id = " + *id +
                           " and encrypted = 1) then 1 else 0 end",
                       "encrypted " + kind_word(object.kind) + object.name, "db.dat entry " + entry_name};
}

std::optional<SchemaCheck> exists_check(const CreatedObject& object, const std::string& made_by) {
    const std::optional<std::string> id = object_id(object.name);
    if (!id) return std::nullopt;
    return SchemaCheck{"select case when " + *id + " is null then 0 else 1 end", kind_word(object.kind) + object.name,
                       made_by};
}

}  // namespace

std::vector<SchemaCheck> package_checks(const std::vector<EntryView>& entries, std::string_view dbms) {
    std::vector<SchemaCheck> checks;
    for (const EntryView& entry : entries) {
        if (!entry_meant_for(dbms, entry.name)) continue;
        const std::optional<CreatedObject> object = created_object(reverse_bytes(entry.reversed_body));
        if (!object) continue;
        if (std::optional<SchemaCheck> check = encrypted_check(*object, std::string(entry.name)))
            checks.push_back(std::move(*check));
    }
    return checks;
}

std::vector<SchemaCheck> script_checks(const std::string& script_name, std::string_view script) {
    const std::string rebuild = describe_position(script_dir_rebuild_position());
    std::vector<SchemaCheck> checks;
    int batch = 0;
    for (const std::string& ls_sql : split_script_batches(script)) {
        ++batch;
        const std::optional<CreatedObject> object = created_object(ls_sql);
        if (!object) continue;
        const std::string made_by = rebuild + " (script " + script_name + ", batch " + std::to_string(batch) + ")";
        if (std::optional<SchemaCheck> check = exists_check(*object, made_by)) checks.push_back(std::move(*check));
    }
    return checks;
}
