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
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (is_gbk_lead_byte(name[at])) ++at;
        else if (!starts_word_character(name[at])) return false;
    }
    return true;
}

std::string object_id(const std::string& name) {
    return "object_id(" + unicode_literal(is_regular_name(name) ? name : bracketed(name)) + ")";
}

std::string kind_word(CreatedObject::Kind kind) {
    return kind == CreatedObject::Kind::trigger ? "trigger " : "procedure ";
}

// syscomments rather than OBJECTPROPERTY(..., 'IsEncrypted'), which SQL Server 2000 lacks.
SchemaCheck encrypted_check(const CreatedObject& object, const std::string& entry_name) {
    return {"select case when exists (select 1 from syscomments where id = " + object_id(object.name) +
                " and encrypted = 1) then 1 else 0 end",
            "encrypted " + kind_word(object.kind) + object.name, "db.dat entry " + entry_name};
}

SchemaCheck exists_check(const CreatedObject& object, const std::string& made_by) {
    return {"select case when " + object_id(object.name) + " is null then 0 else 1 end",
            kind_word(object.kind) + object.name, made_by};
}

}  // namespace

std::vector<SchemaCheck> package_checks(const std::vector<EntryView>& entries, std::string_view dbms) {
    std::vector<SchemaCheck> checks;
    for (const EntryView& entry : entries) {
        if (!entry_meant_for(dbms, entry.name)) continue;
        if (const std::optional<CreatedObject> object = created_object(reverse_bytes(entry.reversed_body)))
            checks.push_back(encrypted_check(*object, std::string(entry.name)));
    }
    return checks;
}

std::vector<SchemaCheck> script_checks(const StepCatalogue& catalogue, const std::string& script_name,
                                       std::string_view script) {
    const std::string rebuild = describe_position(catalogue, script_dir_rebuild_position(catalogue));
    std::vector<SchemaCheck> checks;
    int batch = 0;
    for (const std::string& ls_sql : split_script_batches(script)) {
        ++batch;
        if (const std::optional<CreatedObject> object = created_object(ls_sql))
            checks.push_back(
                exists_check(*object, rebuild + " (script " + script_name + ", batch " + std::to_string(batch) + ")"));
    }
    return checks;
}
