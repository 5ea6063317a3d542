// Runs DRVLINE.COM as a black box in DOSBox: the cases of the table, all in
// one DOSBox session started from a generated batch file, then the printed
// line used as a real command through a stand-in driver.
#include "table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int timeout_s = 120; // DRVLINE_DOSBOX_TIMEOUT overrides
// SET keeps a value in the shell's environment, which holds about 1 KiB in
// DOSBox; longer values go through RUNENV, up to the longest DOSBox passes
// to a program (32 KiB less 83 bytes, "BLASTER=" and two NULs).
constexpr size_t set_max = 500;
constexpr size_t env_max = 0x8000 - 83 - 8 - 2;

fs::path dir;          // the scratch folder, mounted as C:
std::string run_error; // why the DOSBox run failed, if it did
std::map<std::string, std::string> skipped; // case name, reason

std::string read(const fs::path &p)
{
	std::ifstream in(p, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

void write(const fs::path &p, const std::string &s)
{
	std::ofstream(p, std::ios::binary) << s;
}

bool batch_safe(const std::string &s)
{
	for (unsigned char c : s)
		if ((c < 0x20 && c != '\t') || c == 0x7f ||
		    std::strchr("<>|%", c) != nullptr)
			return false;
	return true;
}

std::string dos_name(size_t i, const char *ext)
{
	return "C" + std::to_string(i) + ext;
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

int errorlevel_in(const fs::path &file)
{
	std::string s = read(file);
	return (int)std::count(s.begin(), s.end(), '\n');
}

// The batch for the whole table: each case's output goes to Cn.OUT, its
// errorlevel to Cn.ERL.
std::string make_batch(const std::vector<Case> &cases)
{
	std::string b = "@ECHO OFF\r\n";
	for (size_t i = 0; i < cases.size(); i++) {
		const Case &c = cases[i];
		std::string args;
		for (const std::string &a : c.args)
			args += " " + a;
		if (c.value.size() > env_max) {
			skipped[c.name] =
			    "longer than DOSBox passes to a program";
			continue;
		}
		if (!batch_safe(args) || args.size() > 100) {
			skipped[c.name] = "arguments a batch line cannot carry";
			continue;
		}
		std::string out = " >" + dos_name(i, ".OUT") + "\r\n";
		if (!c.set) {
			b += "SET BLASTER=\r\nDRVLINE" + args + out;
		} else if (!c.value.empty() && batch_safe(c.value) &&
		           c.value.size() <= set_max) {
			b += "SET BLASTER=" + c.value + "\r\nDRVLINE" + args +
			     out;
		} else {
			write(dir / "C" / dos_name(i, ".VAL"), c.value);
			b += "RUNENV " + dos_name(i, ".VAL") + " DRVLINE.COM" +
			     args + out;
		}
		b += errorlevel(dos_name(i, ".ERL"));
	}
	write(dir / "C" / "FULL.VAL", "A220 I5 D1");
	b += "RUNENV /F FULL.VAL DRVLINE.COM >FULL.OUT\r\n" +
	     errorlevel("FULL.ERL");
	b += "SET BLASTER=A220 I5 D1 H5 P330 T6\r\n"
	     "DRVLINE >GO.BAT\r\n"
	     "CALL GO.BAT\r\n"
	     "ECHO done>DONE.TXT\r\n";
	return b;
}

// Starts DOSBox headless on the batch and waits for it, at most timeout_s.
std::string run_dosbox()
{
	std::string conf = (dir / "dosbox.conf").string();
	write(conf, "[cpu]\r\ncycles=max\r\n"
	            "[mixer]\r\nnosound=true\r\n"
	            "[speaker]\r\npcspeaker=false\r\n"
	            "[autoexec]\r\nmount c \"" +
	                (dir / "C").string() +
	                "\"\r\nc:\r\ncall RUN.BAT\r\nexit\r\n");
	std::string log = (dir / "dosbox.log").string();
	pid_t pid = fork();
	if (pid < 0)
		return std::string("fork: ") + strerror(errno);
	if (pid == 0) {
		setpgid(0, 0);
		setenv("HOME", dir.c_str(), 1);
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		freopen("/dev/null", "r", stdin);
		freopen(log.c_str(), "w", stdout);
		dup2(1, 2);
		execlp("dosbox", "dosbox", "-conf", conf.c_str(), "-noconsole",
		       (char *)nullptr);
		_exit(127);
	}
	auto end =
	    std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
	int st;
	while (waitpid(pid, &st, WNOHANG) == 0) {
		if (std::chrono::steady_clock::now() > end) {
			kill(-pid, SIGKILL);
			waitpid(pid, &st, 0);
			return "DOSBox did not finish within " +
			       std::to_string(timeout_s) +
			       " s: it hung; its log is " + log;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	if (!fs::exists(dir / "C" / "DONE.TXT"))
		return "the batch did not run to its end; DOSBox's log is " +
		       log + ":\n" + read(log);
	return "";
}

class TableCase : public testing::Test {
public:
	TableCase(Case c, size_t i) : c_(std::move(c)), i_(i) {}
	void TestBody() override
	{
		ASSERT_EQ(run_error, "");
		auto s = skipped.find(c_.name);
		if (s != skipped.end())
			GTEST_SKIP() << s->second;
		fs::path c = dir / "C";
		EXPECT_EQ(read(c / dos_name(i_, ".OUT")),
		          driver + c_.line + "\r\n");
		EXPECT_EQ(errorlevel_in(c / dos_name(i_, ".ERL")), 0)
		    << "errorlevel (3 stands for 3 or more)";
	}

private:
	Case c_;
	size_t i_;
};

// DRVLINE > GO.BAT, then CALL GO.BAT, starts the driver with the switches.
TEST(Dos, PrintedLineRunsTheDriver)
{
	ASSERT_EQ(run_error, "");
	EXPECT_EQ(read(dir / "C" / "GO.BAT"), driver + "/P220 /D1 /I5 \r\n");
	std::string tail = read(dir / "C" / "TAIL.TXT");
	tail.erase(0, tail.find_first_not_of(' '));
	tail.erase(tail.find_last_not_of(' ') + 1);
	EXPECT_EQ(tail, "/P220 /D1 /I5")
	    << "the stand-in driver did not run, or got other switches";
}

// Output lost on a full disk is the one failure: errorlevel 1. RUNENV /F
// makes standard output answer as DOS does then: nothing written, no error.
TEST(Dos, FullDiskExits1)
{
	ASSERT_EQ(run_error, "");
	EXPECT_EQ(errorlevel_in(dir / "C" / "FULL.ERL"), 1);
}

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	if (argc != 5) {
		fprintf(stderr,
		        "usage: %s DRVLINE.COM RUNENV.COM CARDTUNE.EXE "
		        "cases.txt\n",
		        argv[0]);
		return 2;
	}
	if (system("command -v dosbox >/dev/null 2>&1") != 0) {
		const char *ci = getenv("CI");
		fprintf(stderr, "DOSBox is not installed: install it (as root: "
		                "apt-get install dosbox) to run the DOS "
		                "tests.\n");
		return ci != nullptr && strcmp(ci, "true") == 0 ? 1 : 77;
	}

	std::string tmpl = fs::temp_directory_path() / "drvline-dos.XXXXXX";
	if (mkdtemp(tmpl.data()) == nullptr) {
		perror("mkdtemp");
		return 1;
	}
	dir = tmpl;
	fs::create_directories(dir / "C" / "DRIVERS");
	fs::copy_file(argv[1], dir / "C" / "DRVLINE.COM");
	fs::copy_file(argv[2], dir / "C" / "RUNENV.COM");
	fs::copy_file(argv[3], dir / "C" / "DRIVERS" / "CARDTUNE.EXE");

	if (const char *t = getenv("DRVLINE_DOSBOX_TIMEOUT"))
		timeout_s = atoi(t);
	std::vector<Case> cases = load_cases(argv[4]);
	write(dir / "C" / "RUN.BAT", make_batch(cases));
	run_error = run_dosbox();

	for (size_t i = 0; i < cases.size(); i++)
		testing::RegisterTest("Table", cases[i].name.c_str(), nullptr,
		                      nullptr, argv[4], cases[i].lineno,
		                      [c = cases[i], i]() -> testing::Test * {
			                      return new TableCase(c, i);
		                      });
	int rc = RUN_ALL_TESTS();
	if (rc == 0 && getenv("DRVLINE_KEEP") == nullptr)
		fs::remove_all(dir);
	else
		fprintf(stderr, "DOSBox's folder is kept: %s\n", dir.c_str());
	return rc;
}
