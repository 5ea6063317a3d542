// Runs a batch file on DOS: in DOSBox, or in DOSBox-X (under Node, through
// dos/run.js) on a chosen CPU, headless and with a timeout.
// SPDX-License-Identifier: ISC
#pragma once

#include <filesystem>
#include <string>

struct Emulator {
	std::string cpu;     // DOSBox-X's cputype; empty for DOSBox
	std::string runjs;   // DOSBox-X's runner
	int timeout_s = 120; // DRVLINE_DOSBOX_TIMEOUT overrides
};

// Why the emulator cannot run here, and how to install it; "" if it can.
std::string emulator_missing(const Emulator &e);

// Runs batch as C:\RUN.BAT with the folder c as C:, keeping the emulator's
// own files in work; "" when the batch ran to its end, else why not.
std::string run_batch(const Emulator &e, const std::filesystem::path &c,
                      const std::filesystem::path &work,
                      const std::string &batch);

std::string read_file(const std::filesystem::path &p);
void write_file(const std::filesystem::path &p, const std::string &s);

// CI=true: a missing emulator fails the tests instead of skipping them.
bool under_ci();

// A new scratch folder in the system's temporary one, named from stem; it
// is left empty when none can be made.
std::filesystem::path scratch(const std::string &stem);

// Removes the scratch folder after tests that passed (unless DRVLINE_KEEP
// is set), or says where it is kept; returns rc.
int tidy(int rc, const std::filesystem::path &dir);
