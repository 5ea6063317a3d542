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

// Reads the table; on a malformed line, throws with the file and line.
std::vector<Case> load_cases(const std::string &path);
