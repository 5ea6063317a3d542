// Runs a batch file on DOS: in DOSBox, or in DOSBox-X on a chosen CPU (the
// system's dosbox-x where there is one, else under Node, through
// emulators/run.js), headless and with a timeout.
// SPDX-License-Identifier: ISC
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct Emulator {
	std::string cpu;    // DOSBox-X's cputype; empty for DOSBox
	std::string runjs;  // DOSBox-X's runner
	std::string npm;    // the node_modules folder that holds emulators
	int timeout_s = 60; // a session still running then has hung
	int idle_s = 10;    // DOSBox-X that writes nothing so long has hung
};

// Why the emulator cannot run here, and how to install it; "" if it can.
std::string emulator_missing(const Emulator &e);

// Runs batch as C:\RUN.BAT with the folder c as C:, keeping the emulator's
// own files in work; "" when the batch ran to its end, else why not.
std::string run_batch(const Emulator &e, const std::filesystem::path &c,
                      const std::filesystem::path &work,
                      const std::string &batch);

// Runs argv[0] (found on PATH) with argv, no shell between, in the folder
// cwd if one is given, standard input /dev/null and both outputs into the
// file log; its exit status, or -1.
int run_program(const std::vector<std::string> &argv,
                const std::filesystem::path &log,
                const std::filesystem::path &cwd = {});

std::string read_file(const std::filesystem::path &p);
void write_file(const std::filesystem::path &p, const std::string &s);

// CI=true: a missing emulator fails the tests instead of skipping them.
bool under_ci();

// Says why the tests cannot run, as a line "SKIP: why" that CTest and
// tests/run look for; returns the harness's exit status: 77, the skip, or
// 1 under CI.
int skip(const std::string &why);

// Takes --timeout=S, and with a prefix of "--cpu=", "--runjs=" or "--npm="
// sets that field of e; false when arg is none of these.
bool emulator_option(Emulator &e, const std::string &arg);

// A new scratch folder in the temporary one (TMPDIR, or /tmp where that is
// unset or empty), named from stem; when none can be made, it is left
// empty, and a line on stderr names the folder.
std::filesystem::path scratch(const std::string &stem);

// Removes the scratch folder after tests that passed (unless DRVLINE_KEEP
// is set), or says where it is kept; returns rc.
int tidy(int rc, const std::filesystem::path &dir);
