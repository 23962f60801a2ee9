#pragma once

#include "tds_answers.h"

#include <functional>
#include <optional>
#include <string>

// The answer to "select <a>, <b>, ..." (two columns or more, no FROM), as
// SQL Server gives it: one row whose columns are what "select <a>",
// "select <b>", ... answer one by one through `answer_one`. When one of them
// fails, the whole query fails with its error; when one of them gives no
// single value, the answer is no row. None for any other text.
std::optional<PeerAnswer> answer_columns(const std::string& text,
                                         const std::function<PeerAnswer(const std::string&)>& answer_one);
