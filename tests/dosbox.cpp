// Runs DRVLINE.COM as a black box on DOS, in DOSBox or in DOSBox-X on a
// chosen CPU, from the 8086 up. Each gets the cases of the table, all in
// one session started from a generated batch file, with the screen checked
// after them; then output lost on a full disk or found lost at the commit,
// a commit that DOS does not have, a value too long to hold (in DOSBox-X,
// which can pass one), blocks of memory just too small and just large
// enough, and the printed line used as a real command through a stand-in
// driver.
// SPDX-License-Identifier: ISC
#include "emu.h"
#include "table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>

namespace fs = std::filesystem;

namespace {

// SET keeps a value in the shell's environment, which holds under 1 KiB;
// other environments go through RUNENV, up to the longest DOSBox passes to
// a program: measured, one byte more and it does not start it. DOSBox-X
// takes as much as RUNENV gives.
constexpr size_t set_max = 500;
constexpr size_t dosbox_env_max = 32685; // the strings and their NULs
constexpr size_t runenv_max = 0x9000 - 2;

const std::string typical = "A220 I5 D1 H5 P330 T6";
const std::string typical_line = driver + "/P220 /D1 /I5 \r\n";

Emulator emu;
fs::path helpers;      // RUNENV.COM and the other helpers
fs::path dir;          // the scratch folder; C: is dir/C
unsigned need = 0;     // paragraphs DRVLINE.COM needs, from its map
std::string run_error; // why a session failed, if one did
std::map<std::string, std::string> skipped; // case name, reason

size_t env_max()
{
	return emu.cpu.empty() ? dosbox_env_max : runenv_max;
}

// An environment as RUNENV reads it: each string with its NUL.
std::string env_block(const std::vector<std::string> &env)
{
	std::string b;
	for (const std::string &e : env)
		b += e + '\0';
	return b;
}

bool batch_safe(const std::string &s)
{
	for (unsigned char c : s)
		if ((c < 0x20 && c != '\t') || c == 0x7f ||
		    std::strchr("<>|%", c) != nullptr)
			return false;
	return true;
}

std::string dos_name(const std::string &stem, size_t i, const char *ext)
{
	return stem + std::to_string(i) + ext;
}

// Batch lines that give the file one line for each errorlevel that the last
// program reached: 1, 2, 3. DOSBox makes the file even where IF is false.
std::string errorlevel(const std::string &file)
{
	std::string b;
	for (int l = 1; l <= 3; l++)
		b += "IF ERRORLEVEL " + std::to_string(l) + " ECHO " +
		     std::to_string(l) + ">>" + file + "\r\n";
	return b;
}

int errorlevel_in(const std::string &file)
{
	std::string s = read_file(dir / "C" / file);
	return (int)std::count(s.begin(), s.end(), '\n');
}

// Batch lines that copy the screen to the file, and clear it.
std::string screen_to(const std::string &file)
{
	return "SCRDUMP\r\nREN SCREEN.BIN " + file + "\r\nCLS\r\n";
}

// The text lines on the screen that SCRDUMP saved, blank ones left out.
std::vector<std::string> screen(const std::string &file = "SCREEN.BIN")
{
	std::string s = read_file(dir / "C" / file);
	std::vector<std::string> lines;
	for (size_t row = 0; row + 160 <= s.size(); row += 160) {
		std::string l;
		for (size_t i = row; i < row + 160; i += 2)
			l += s[i];
		l.erase(l.find_last_not_of(std::string(" \0", 2)) + 1);
		if (!l.empty())
			lines.push_back(l);
	}
	return lines;
}

std::string run_session(const std::string &batch)
{
	return run_batch(emu, dir / "C", dir, batch);
}

// The whole table: each case's output goes to Cn.OUT, its errorlevel to
// Cn.ERL. The screen is clear before and copied to TABLE.SCR after.
std::string table_batch(const std::vector<Case> &cases)
{
	const std::string blaster = "BLASTER=";
	std::string b = "CLS\r\n";
	for (size_t i = 0; i < cases.size(); i++) {
		const Case &c = cases[i];
		std::string args;
		for (const std::string &a : c.args)
			args += " " + a;
		std::string env = env_block(c.env);
		if (env.size() > env_max()) {
			skipped[c.name] =
			    "longer than " +
			    std::string(emu.cpu.empty() ? "DOSBox" : "RUNENV") +
			    " passes to a program";
			continue;
		}
		if (!batch_safe(args) || args.size() > 100) {
			skipped[c.name] = "arguments a batch line cannot carry";
			continue;
		}
		std::string out = " >" + dos_name("C", i, ".OUT") + "\r\n";
		std::string value =
		    c.env.size() == 1 && c.env[0].rfind(blaster, 0) == 0
		        ? c.env[0].substr(blaster.size())
		        : "";
		if (c.env.empty()) {
			b += "SET BLASTER=\r\nDRVLINE" + args + out;
		} else if (!value.empty() && batch_safe(value) &&
		           value.size() <= set_max) {
			b +=
			    "SET BLASTER=" + value + "\r\nDRVLINE" + args + out;
		} else {
			write_file(dir / "C" / dos_name("C", i, ".ENV"), env);
			b += "RUNENV " + dos_name("C", i, ".ENV") +
			     " DRVLINE.COM" + args + out;
		}
		b += errorlevel(dos_name("C", i, ".ERL"));
	}
	return b + screen_to("TABLE.SCR");
}

void check_session()
{
	if (!run_error.empty())
		FAIL() << run_error;
}

// Memory: LOADFIX -N keeps N KiB until LOADFIX -F frees them. (Started as
// LOADFIX -N DRVLINE, the errorlevel would be LOADFIX's own.) Each N of the
// window runs BLOCK, which prints the paragraphs a program then gets, and
// DRVLINE.
constexpr int window = 6;
int first_kib = 0; // the window's smallest N

std::string memory_batch()
{
	std::string b = "SET BLASTER=" + typical + "\r\n";
	for (int k = 0; k < window; k++)
		b += "LOADFIX -" + std::to_string(first_kib + k) +
		     " >NUL\r\nBLOCK >" + dos_name("M", k, ".BLK") +
		     "\r\nDRVLINE >" + dos_name("M", k, ".OUT") + "\r\n" +
		     errorlevel(dos_name("M", k, ".ERL")) +
		     "LOADFIX -F >NUL\r\n";
	return b + screen_to("MEMORY.SCR");
}

// The paragraphs BLOCK printed into the file, or 0.
unsigned block_in(const std::string &file)
{
	unsigned n = 0;
	return sscanf(read_file(dir / "C" / file).c_str(), "%4x", &n) == 1 ? n
	                                                                   : 0;
}

// Exact blocks: RUNENV /Mhhhh leaves a program and its environment hhhh
// paragraphs, with a guard after them that tells (errorlevel 254) when the
// program wrote past its block. What the program gets of them is measured
// with BLOCK, given 1000h; the two blocks tried are then the need less one
// paragraph, and the need.
constexpr unsigned exact_probe = 0x1000;
unsigned exact[2]; // RUNENV's hhhh for need - 1 and for need

std::string hex4(unsigned n)
{
	char b[8];
	snprintf(b, sizeof b, "%04X", n);
	return b;
}

// Sets first_kib from the block that BLOCK gets with nothing taken away,
// so that the window runs from blocks that hold the need with room to
// spare down to blocks too small for it; and the exact blocks.
std::string place_window()
{
	write_file(dir / "C" / "M.ENV", env_block({"BLASTER=" + typical}));
	std::string e = run_session(
	    "SET BLASTER=" + typical + "\r\nBLOCK >FREE.TXT\r\nRUNENV /M" +
	    hex4(exact_probe) + " M.ENV BLOCK.COM >PROBE.TXT\r\n");
	if (!e.empty())
		return e;
	unsigned free = block_in("FREE.TXT");
	if (free < need + 4 * 64)
		return "BLOCK printed " + read_file(dir / "C" / "FREE.TXT") +
		       ": not enough memory to test with";
	// LOADFIX keeps up to a few hundred bytes more than it is asked.
	first_kib = (int)((free - need) / 64) - (window - 2);
	unsigned got = block_in("PROBE.TXT");
	if (got == 0 || got > exact_probe || exact_probe - got >= need - 1)
		return "RUNENV /M" + hex4(exact_probe) +
		       " gave BLOCK a block of " +
		       read_file(dir / "C" / "PROBE.TXT");
	for (unsigned k = 0; k < 2; k++)
		exact[k] = exact_probe - got + need - 1 + k;
	return "";
}

// Each exact block: BLOCK's size in Xk.BLK, DRVLINE's output in Xk.OUT,
// its errorlevel in Xk.ERL and, when it wrote past its block, a line in
// Xk.PST (which DOSBox makes, empty, even where IF is false).
std::string exact_batch()
{
	std::string b;
	for (unsigned k = 0; k < 2; k++) {
		std::string run = "RUNENV /M" + hex4(exact[k]) + " M.ENV ";
		std::string x = "X" + std::to_string(k);
		b += run + "BLOCK.COM >" + x + ".BLK\r\n" + run +
		     "DRVLINE.COM >" + x + ".OUT\r\n" + errorlevel(x + ".ERL") +
		     "IF ERRORLEVEL 254 ECHO past>" + x + ".PST\r\n";
	}
	return b + screen_to("EXACT.SCR");
}

// A block one paragraph short of the need: the message, errorlevel 2, no
// line, and nothing written past the block; a block of the need: the line.
void exact_blocks()
{
	ASSERT_NO_FATAL_FAILURE(check_session());
	for (unsigned k = 0; k < 2; k++) {
		std::string x = "X" + std::to_string(k);
		SCOPED_TRACE("RUNENV /M" + hex4(exact[k]));
		ASSERT_EQ(block_in(x + ".BLK"), need - 1 + k)
		    << "the block is not the one meant";
		EXPECT_EQ(read_file(dir / "C" / (x + ".OUT")),
		          k == 0 ? "" : typical_line);
		EXPECT_EQ(errorlevel_in(x + ".ERL"), k == 0 ? 2 : 0);
		EXPECT_EQ(read_file(dir / "C" / (x + ".PST")), "")
		    << "DRVLINE wrote past its block";
	}
	EXPECT_EQ(screen("EXACT.SCR"),
	          std::vector<std::string>{"Not enough memory"});
}

// Nothing but the batch's own lines reaches the screen while the table
// runs: with ECHO OFF, nothing at all. A stray write to standard error or
// to the BIOS would show there.
void table_writes_nothing_else()
{
	ASSERT_NO_FATAL_FAILURE(check_session());
	EXPECT_EQ(screen("TABLE.SCR"), std::vector<std::string>{});
}

// A value too long for DRVLINE.COM to hold, one byte past dos-buf-full, is
// refused aloud, as memory too small is: the message on the screen,
// errorlevel 2, no line.
const std::string too_long = std::string(28661, 'x') + " A220 I5 D1";

std::string too_long_batch()
{
	write_file(dir / "C" / "LONG.ENV", env_block({"BLASTER=" + too_long}));
	return "RUNENV LONG.ENV DRVLINE.COM >LONG.OUT\r\n" +
	       errorlevel("LONG.ERL") + screen_to("LONG.SCR");
}

void too_long_refused()
{
	ASSERT_NO_FATAL_FAILURE(check_session());
	EXPECT_EQ(read_file(dir / "C" / "LONG.OUT"), "");
	EXPECT_EQ(errorlevel_in("LONG.ERL"), 2);
	EXPECT_EQ(screen("LONG.SCR"),
	          std::vector<std::string>{"Not enough memory"});
}

class TableCase : public testing::Test {
public:
	TableCase(Case c, size_t i) : c_(std::move(c)), i_(i) {}
	void TestBody() override
	{
		ASSERT_NO_FATAL_FAILURE(check_session());
		auto s = skipped.find(c_.name);
		if (s != skipped.end())
			GTEST_SKIP() << s->second;
		EXPECT_EQ(read_file(dir / "C" / dos_name("C", i_, ".OUT")),
		          driver + c_.line + "\r\n");
		EXPECT_EQ(errorlevel_in(dos_name("C", i_, ".ERL")), 0)
		    << "errorlevel (3 stands for 3 or more)";
	}

private:
	Case c_;
	size_t i_;
};

// DRVLINE > GO.BAT, then CALL GO.BAT, starts the driver with the switches.
void printed_line_runs_the_driver()
{
	ASSERT_NO_FATAL_FAILURE(check_session());
	EXPECT_EQ(read_file(dir / "C" / "GO.BAT"), typical_line);
	std::string tail = read_file(dir / "C" / "TAIL.TXT");
	tail.erase(0, tail.find_first_not_of(' '));
	tail.erase(tail.find_last_not_of(' ') + 1);
	EXPECT_EQ(tail, "/P220 /D1 /I5")
	    << "the stand-in driver did not run, or got other switches";
}

// Standard output as RUNENV's switch makes DOS answer for it, with the
// typical value: what the file then holds, and the errorlevel.
struct Answer {
	const char *name, *sw, *file;
	bool line; // the file holds the whole line
	int level;
};
const Answer answers[] = {
    // A full disk: nothing written, and only the count says so.
    {"FullDiskExits1", "/F", "FULL", false, 1},
    // The write went through, but the commit (or a close) finds a disk
    // error: nothing more is written, and the errorlevel says so.
    {"ErrorAtCommitExits1", "/E", "COMMIT", true, 1},
    // No commit to be had: DOS 2 (AL=0, the carry unchanged), and a DOS
    // that calls it no such function (CF=1 AX=1). Neither is an error.
    {"NoCommitOnDos2", "/2", "DOS2", true, 0},
    {"NoSuchFunction", "/3", "DOS3", true, 0},
};

std::string answers_batch()
{
	write_file(dir / "C" / "OUT.ENV", env_block({"BLASTER=" + typical}));
	std::string b;
	for (const Answer &a : answers) {
		std::string f = a.file;
		b += "RUNENV " + std::string(a.sw) + " OUT.ENV DRVLINE.COM >" +
		     f + ".OUT\r\n" + errorlevel(f + ".ERL");
	}
	return b;
}

void answered(const Answer &a)
{
	ASSERT_NO_FATAL_FAILURE(check_session());
	std::string f = a.file;
	EXPECT_EQ(read_file(dir / "C" / (f + ".OUT")),
	          a.line ? typical_line : "");
	EXPECT_EQ(errorlevel_in(f + ".ERL"), a.level);
}

// Below its need DRVLINE says so on the screen, prints no line and ends
// with errorlevel 2; from its need up it prints the line. The window holds
// both, and the batch goes on after each.
void memory_need_is_checked()
{
	ASSERT_NO_FATAL_FAILURE(check_session());
	int fits = 0, refused = 0;
	for (int k = 0; k < window; k++) {
		unsigned block = block_in(dos_name("M", k, ".BLK"));
		std::string out =
		    read_file(dir / "C" / dos_name("M", k, ".OUT"));
		int level = errorlevel_in(dos_name("M", k, ".ERL"));
		SCOPED_TRACE("LOADFIX -" + std::to_string(first_kib + k) +
		             ": a block of " + std::to_string(block) +
		             " paragraphs, " + std::to_string(need) +
		             " needed");
		ASSERT_NE(block, 0u) << "BLOCK printed no size";
		if (block >= need) {
			fits++;
			EXPECT_EQ(out, typical_line);
			EXPECT_EQ(level, 0);
		} else {
			refused++;
			EXPECT_EQ(out, "");
			EXPECT_EQ(level, 2);
		}
	}
	EXPECT_GT(fits, 0) << "no block of the window was large enough";
	EXPECT_GT(refused, 0) << "no block of the window was too small";
	EXPECT_EQ(
	    screen("MEMORY.SCR"),
	    std::vector<std::string>((size_t)refused, "Not enough memory"));
}

void add(const char *suite, const char *name, std::function<void()> body)
{
	struct T : testing::Test {
		std::function<void()> f;
		explicit T(std::function<void()> f) : f(std::move(f)) {}
		void TestBody() override
		{
			f();
		}
	};
	testing::RegisterTest(
	    suite, name, nullptr, nullptr, __FILE__, __LINE__,
	    [body]() -> testing::Test * { return new T(body); });
}

// The need in paragraphs for the typical value, from the linker's map of
// DRVLINE.COM: its BSS's end, the stack it keeps, the NUL that ends
// getenv's copies, and its copy of BLASTER=value with its NUL.
unsigned need_from(const std::string &map)
{
	std::string s = read_file(map);
	unsigned long bytes = 1 + sizeof "BLASTER=" - 1 + typical.size() + 1;
	for (const char *name : {"__end", "STACK"}) {
		std::regex sym(std::string(" start +") + name +
		               " +[0-9a-f] +([0-9a-f]+) ");
		std::smatch m;
		if (!std::regex_search(s, m, sym))
			return 0;
		bytes += std::stoul(m[1], nullptr, 16);
	}
	return (unsigned)((bytes + 15) / 16);
}

int usage(const char *argv0)
{
	fprintf(stderr,
	        "usage: %s [--cpu=CPUTYPE --runjs=run.js --npm=NODE_MODULES] "
	        "[--timeout=S] --helpers=DIR DRVLINE.COM DRVLINE.map "
	        "cases.txt\n"
	        "  without --cpu, DOSBox runs the tests; with it, DOSBox-X "
	        "on that CPU.\n  DIR holds RUNENV.COM, CARDTUNE.EXE, "
	        "BLOCK.COM and SCRDUMP.COM; a session that runs S seconds "
	        "(default 60) has hung.\n",
	        argv0);
	return 2;
}

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	std::vector<std::string> args;
	for (int i = 1; i < argc; i++) {
		std::string a = argv[i];
		if (a.rfind("--helpers=", 0) == 0)
			helpers = a.substr(10);
		else if (!emulator_option(emu, a))
			args.push_back(a);
	}
	if (args.size() != 3 || helpers.empty() ||
	    emu.cpu.empty() != emu.runjs.empty())
		return usage(argv[0]);
	std::vector<Case> cases;
	if (!load_cases(args[2], cases))
		return 1;
	std::string why = emulator_missing(emu);
	if (!why.empty())
		return skip(why);
	if ((need = need_from(args[1])) == 0) {
		fprintf(stderr, "%s: no __end or no STACK\n", args[1].c_str());
		return 2;
	}

	if ((dir = scratch("drvline-dos")).empty())
		return 1;
	fs::path c = dir / "C";
	fs::create_directories(c / "DRIVERS");
	fs::copy_file(args[0], c / "DRVLINE.COM");
	for (const char *h : {"RUNENV.COM", "BLOCK.COM", "SCRDUMP.COM"})
		fs::copy_file(helpers / h, c / h);
	fs::copy_file(helpers / "CARDTUNE.EXE", c / "DRIVERS" / "CARDTUNE.EXE");

	// One case asked for: its session holds the table alone.
	bool all = !one_case();
	bool long_env =
	    all && env_block({"BLASTER=" + too_long}).size() <= env_max();
	std::string batch = table_batch(cases);
	if (all) {
		run_error = place_window();
		batch += answers_batch() + (long_env ? too_long_batch() : "") +
		         memory_batch() + exact_batch() +
		         "SET BLASTER=" + typical +
		         "\r\nDRVLINE >GO.BAT\r\nCALL GO.BAT\r\n";
	}
	if (run_error.empty())
		run_error = run_session(batch);
	for (size_t i = 0; i < cases.size(); i++)
		testing::RegisterTest("Table", cases[i].name.c_str(), nullptr,
		                      nullptr, args[2].c_str(), cases[i].lineno,
		                      [c = cases[i], i]() -> testing::Test * {
			                      return new TableCase(c, i);
		                      });
	if (all) {
		add("Dos", "TableWritesNothingElse", table_writes_nothing_else);
		for (const Answer &a : answers)
			add("Dos", a.name, [&a] { answered(a); });
		if (long_env)
			add("Dos", "TooLongValueRefused", too_long_refused);
		add("Dos", "MemoryNeedIsChecked", memory_need_is_checked);
		add("Dos", "ExactBlocks", exact_blocks);
		add("Dos", "PrintedLineRunsTheDriver",
		    printed_line_runs_the_driver);
	}
	return tidy(RUN_ALL_TESTS(), dir);
}
