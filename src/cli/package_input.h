#pragma once

#include "cli/command_arguments.h"
#include "procpack/mapped_file.h"
#include "procpack/package_format.h"

#include <initializer_list>
#include <string>
#include <string_view>

// A package file read whole and split, for the subcommands that read one.
struct LoadedPackage {
    MappedFile file;
    PackageSplit split;  // views into the file's bytes
};

// Reads and splits the package named on the command line. False, after the
// reason line of `command`, when it cannot be read or is damaged.
bool load_package(std::string_view command, const std::string& file_argument, LoadedPackage& package);

// The arguments of a subcommand whose first positional argument names the
// package it reads, and that package.
struct PackageArguments {
    ParsedArguments parsed;
    LoadedPackage package;
    int exit_status = kExitDone;  // when the subcommand should not go on
};

// Parses `args` (see parse_arguments), then loads the package. False, with
// `input.exit_status` set, when the subcommand should not go on.
bool parse_package_arguments(const Arguments& args, std::string_view synopsis,
                             std::initializer_list<std::string_view> option_names, PackageArguments& input);
