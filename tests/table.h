// The table of cases that both harnesses run: see cases.txt for its format.
// SPDX-License-Identifier: ISC
#pragma once

#include <string>
#include <vector>

struct Case {
	std::string name;
	std::vector<std::string> env; // the whole environment, NAME=VALUE each
	std::string line; // what follows the driver path, before the newline
	std::vector<std::string> args;
	int lineno = 0;
};

// The fixed start of every printed line.
inline const std::string driver = "DRIVERS\\CARDTUNE.EXE ";

// Reads the table at path into cases: all of it, or with DRVLINE_CASE=NAME
// in the environment, its one case of that name. A malformed line, or a
// name that no case has, is said on stderr with the file and line; then
// false.
bool load_cases(const std::string &path, std::vector<Case> &cases);

// DRVLINE_CASE is set: the harness runs that table case and nothing else.
bool one_case();
