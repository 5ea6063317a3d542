// Runs DOSBox, or DOSBox-X (the system's, or under Node through
// emulators/run.js where the system has none), on a batch file
// in a folder that becomes drive C:, with a timeout; and the scratch
// folders, skips and files that the DOS and package harnesses share.
// SPDX-License-Identifier: ISC
#include "emu.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// A file that is missing or cannot be opened gives the same empty string as an empty one, so
// run_batch asks fs::exists about DONE.TXT instead of reading it.
std::string read_file(const fs::path &p)
{
	std::ifstream in(p, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

void write_file(const fs::path &p, const std::string &s)
{
	std::ofstream(p, std::ios::binary) << s;
}

// Returns the program's exit status, or -1 when fork or the wait failed or a signal ended it. 127
// can also mean that the child could not open its files, enter cwd or start the program.
int run_program(const std::vector<std::string> &argv, const fs::path &log,
                const fs::path &cwd)
{
	std::vector<char *> v;
	for (const std::string &a : argv)
		v.push_back(const_cast<char *>(a.c_str()));
	v.push_back(nullptr);
	pid_t pid = fork();
	if (pid < 0)
		return -1;
	if (pid == 0) {
		// Opened before chdir, so a relative log path is resolved in the caller's folder, not in
		// cwd.
		int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		int in = open("/dev/null", O_RDONLY);
		if (fd < 0 || in < 0 ||
		    (!cwd.empty() && chdir(cwd.c_str()) != 0))
			_exit(127);
		dup2(in, 0);
		dup2(fd, 1);
		dup2(fd, 2);
		execvp(v[0], v.data());
		// _exit, not exit: the child holds a copy of the parent's stdio buffers, and exit would
		// write them out a second time.
		_exit(127);
	}
	int st;
	// A signal can interrupt the wait before the child has ended; st is then not set, so the wait
	// starts again.
	while (waitpid(pid, &st, 0) < 0)
		if (errno != EINTR)
			return -1;
	return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool under_ci()
{
	const char *ci = getenv("CI");
	return ci != nullptr && strcmp(ci, "true") == 0;
}

// The result is meant as main's exit status: under CI a missing tool is a failure, 1, and
// elsewhere it is a skip, 77.
int skip(const std::string &why)
{
	if (under_ci()) {
		fprintf(stderr, "%s\n", why.c_str());
		return 1;
	}
	fprintf(stderr, "SKIP: %s\n", why.c_str());
	return 77;
}

fs::path scratch(const std::string &stem)
{
	// An empty TMPDIR counts as unset, as for POSIX tools.
	const char *tmp = getenv("TMPDIR");
	std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
	std::string t = dir + "/" + stem + ".XXXXXX";
	// mkdtemp overwrites the six X in place, so from here t is the name of the folder made. On
	// failure the caller gets an empty path.
	if (mkdtemp(t.data()) == nullptr) {
		fprintf(stderr, "cannot make a scratch folder in %s: %s\n",
		        dir.c_str(), strerror(errno));
		return {};
	}
	return t;
}

// Passes rc through, so it can wrap RUN_ALL_TESTS. A failed run keeps its folder, and so does
// DRVLINE_KEEP set to anything, even to nothing.
int tidy(int rc, const fs::path &dir)
{
	if (rc == 0 && getenv("DRVLINE_KEEP") == nullptr)
		fs::remove_all(dir);
	else
		fprintf(stderr, "The tests' folder is kept: %s\n", dir.c_str());
	return rc;
}

// DOSBox-X as the system's own program, as Debian 13 packages it; where
// there is none, the npm package's, under Node.
static bool system_dosbox_x()
{
	return system("command -v dosbox-x >/dev/null 2>&1") == 0;
}

// Returns an empty string when the emulator that run_batch would choose for e is there, otherwise
// the reason to give to skip. The order of preference has to match run_batch's.
std::string emulator_missing(const Emulator &e)
{
	if (!e.cpu.empty() && system_dosbox_x())
		return "";
	if (e.cpu.empty())
		return system("command -v dosbox >/dev/null 2>&1") == 0
		           ? ""
		           : "DOSBox is not installed: install it (as root: "
		             "tests/setup) to run the DOS tests.";
	if (system("command -v node >/dev/null 2>&1") == 0 &&
	    fs::exists(fs::path(e.npm) / "emulators" / "package.json"))
		return "";
	// tests/run leaves npm's log there when it could not install it.
	fs::path log = fs::path(e.npm).parent_path() / "install.log";
	return "Node or the npm package emulators is missing from " + e.npm +
	       (fs::exists(log)
	            ? " (npm could not install it: see " + log.string() + ")"
	            : ": tests/run installs them, with Node and "
	              "npm from Debian when run as root") +
	       ".";
}

// True means the argument was taken; on false the caller keeps it as its own. "--cpu=8086" leaves
// "8086" in e.cpu.
bool emulator_option(Emulator &e, const std::string &arg)
{
	for (auto [prefix, field] : {std::pair{"--cpu=", &e.cpu},
	                             {"--runjs=", &e.runjs},
	                             {"--npm=", &e.npm}}) {
		std::string p = prefix;
		if (arg.rfind(p, 0) == 0) {
			*field = arg.substr(p.size());
			return true;
		}
	}
	if (arg.rfind("--timeout=", 0) == 0) {
		// 10 is the length of "--timeout=". atoi gives 0 for text that is no number, and max
		// raises that, like a negative value, to 1 second.
		e.timeout_s = std::max(1, atoi(arg.c_str() + 10));
		return true;
	}
	return false;
}

// Runs one session and returns an empty string when the batch reached its end, otherwise what went
// wrong. The folder c becomes drive C:; the log and the configuration go to work, outside what DOS
// sees.
std::string run_batch(const Emulator &e, const fs::path &c,
                      const fs::path &work, const std::string &batch)
{
	// An earlier session in the same folder leaves its DONE.TXT, which would make a batch that
	// stops early look finished.
	fs::remove(c / "DONE.TXT");
	write_file(c / "RUN.BAT",
	           "@ECHO OFF\r\n" + batch + "ECHO done>DONE.TXT\r\n");
	std::string log = (work / "emulator.log").string();
	std::string conf = (work / "dosbox.conf").string();
	if (e.cpu.empty())
		write_file(conf, "[cpu]\r\ncycles=max\r\n"
		                 "[mixer]\r\nnosound=true\r\n"
		                 "[speaker]\r\npcspeaker=false\r\n"
		                 "[autoexec]\r\nmount c \"" +
		                     c.string() +
		                     "\"\r\nc:\r\ncall RUN.BAT\r\nexit\r\n");
	std::string secs = std::to_string(e.timeout_s);
	std::string idle = std::to_string(e.idle_s);
	// The system's DOSBox-X, headless (-silent), with what varies between
	// runs fixed or off, as run.js has it; the CPU type it took goes to
	// CPUTYPE.TXT, for one it does not know becomes "auto" silently.
	bool native = !e.cpu.empty() && system_dosbox_x();
	if (native) {
		fs::remove(c / "CPUTYPE.TXT");
		write_file(
		    conf,
		    "[sdl]\nautolock=false\n[log]\nlogfile=\n"
		    "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
		    "startbanner=false\nfastbioslogo=true\n"
		    "quit warning=false\n"
		    "[cpu]\ncore=normal\ncputype=" +
		        e.cpu +
		        "\ncycles=fixed 20000\n"
		        "[mixer]\nnosound=true\n[sblaster]\nsbtype=none\n"
		        "[gus]\ngus=false\n[speaker]\npcspeaker=false\n"
		        "tandy=off\ndisney=false\n[midi]\nmpu401=none\n"
		        "[joystick]\njoysticktype=none\n"
		        "[serial]\nserial1=disabled\nserial2=disabled\n"
		        "[parallel]\nparallel1=disabled\n"
		        "[dos]\nxms=false\nems=false\numb=false\n"
		        "keyboardlayout=none\n[ipx]\nipx=false\n"
		        "[autoexec]\n@echo off\nmount -q c \"" +
		        c.string() +
		        "\"\nc:\nconfig -get \"cpu cputype\" >CPUTYPE.TXT\n"
		        "set CONFIG=\ncall RUN.BAT\nexit\n");
	}

	// A second round happens only through the continue below, for run.js; the other paths return
	// in the first.
	for (int attempt = 1;; attempt++) {
		pid_t pid = fork();
		if (pid < 0)
			return std::string("fork: ") + strerror(errno);
		if (pid == 0) {
			// The child leads a process group of its own, numbered pid, so that kill(-pid) also
			// reaches processes the emulator started.
			setpgid(0, 0);
			setenv("HOME", work.c_str(), 1);
			setenv("SDL_VIDEODRIVER", "dummy", 1);
			setenv("SDL_AUDIODRIVER", "dummy", 1);
			setenv("NODE_PATH", e.npm.c_str(), 1);
			int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
			              0644);
			dup2(fd, 1);
			dup2(fd, 2);
			int in = open("/dev/null", O_RDONLY);
			dup2(in, 0);
			if (native)
				execlp("dosbox-x", "dosbox-x", "-silent",
				       "-nopromptfolder", "-conf",
				       conf.c_str(), "-time-limit",
				       secs.c_str(), (char *)nullptr);
			else if (e.cpu.empty())
				execlp("dosbox", "dosbox", "-conf",
				       conf.c_str(), "-noconsole",
				       (char *)nullptr);
			else
				execlp("node", "node", e.runjs.c_str(),
				       e.cpu.c_str(), c.c_str(), secs.c_str(),
				       idle.c_str(), (char *)nullptr);
			_exit(127);
		}
		// run.js stops a hung DOS itself; this is for the emulator.
		// The system's DOSBox-X counts as hung when nothing on C:
		// has changed for idle_s, for each program the tests run
		// writes a file there.
		auto start = std::chrono::steady_clock::now();
		// The 30 seconds of grace let a limit inside the emulator or run.js act first and report
		// more exactly: a timeout of 60 ends here only after 90.
		auto end = start + std::chrono::seconds(e.timeout_s + 30);
		// The lowest time there is, so the first file seen counts as a change.
		auto changed = fs::file_time_type::min();
		auto last = start;
		int st = 0;
		while (waitpid(pid, &st, WNOHANG) == 0) {
			auto now = std::chrono::steady_clock::now();
			if (native) {
				std::error_code ec;
				for (auto &f :
				     fs::recursive_directory_iterator(c, ec)) {
					// A file can vanish between the listing and this call; with ec it is passed
					// over instead of throwing.
					auto t = f.last_write_time(ec);
					if (!ec && t > changed) {
						changed = t;
						// The moment the change was noticed, not the file's own time: the two
						// clocks cannot be compared.
						last = now;
					}
				}
				if (now - last > std::chrono::seconds(e.idle_s) ||
				    now - start >
				        std::chrono::seconds(e.timeout_s)) {
					kill(-pid, SIGKILL);
					// Without WNOHANG this waits until the killed child is gone, and leaves no
					// zombie.
					waitpid(pid, &st, 0);
					return "DOS hung: nothing on C: changed for " +
					       idle + " s, or it was still running "
					       "after " +
					       secs + " s, and it was stopped; "
					       "the log is " +
					       log;
				}
			}
			if (now > end) {
				kill(-pid, SIGKILL);
				waitpid(pid, &st, 0);
				return "the emulator did not finish within " +
				       std::to_string(e.timeout_s + 30) +
				       " s; its log is " + log;
			}
			std::this_thread::sleep_for(
			    std::chrono::milliseconds(20));
		}
		// A death by signal is numbered as a shell does it: signal 9 gives 137.
		int rc = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
		if (native) {
			std::string took = read_file(c / "CPUTYPE.TXT");
			// "8086" and CR LF become "8086": the last character kept is at 3, so erasing starts
			// at 4. If nothing is left to keep, npos + 1 is 0 and the whole string goes, as it
			// does when DOSBox-X never started.
			took.erase(took.find_last_not_of("\r\n ") + 1);
			if (took != e.cpu)
				return "DOSBox-X ran cputype \"" + took +
				       "\", not " + e.cpu + "; the log is " + log;
		} else if (!e.cpu.empty()) {
			// DOSBox-X's own traps come at random: boot again,
			// once.
			if (rc == 3 && attempt == 1)
				continue;
			if (rc == 124)
				return "DOS hung: it wrote nothing for " +
				       idle +
				       " s, or was still running after " +
				       secs +
				       " s, and run.js stopped it; the "
				       "log is " +
				       log;
			if (rc != 0)
				return "run.js exited " + std::to_string(rc) +
				       "; its log, " + log + ":\n" +
				       read_file(log);
		}
		// The batch's last line writes this file. For DOSBox and the system's DOSBox-X, whose exit
		// status is not looked at, it is the proof that the session ran through.
		if (!fs::exists(c / "DONE.TXT"))
			return "the batch did not run to its end; the log is " +
			       log + ":\n" + read_file(log);
		return "";
	}
}
