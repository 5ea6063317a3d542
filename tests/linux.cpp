// Runs drvline as a black box on Linux: every case of the table, with the
// environment it gives, then what a table cannot express: lost output (a
// full device, a closed standard output, a pipe with no reader, an error
// found only at its close), a small stack, and values longer than this
// kernel passes, handed over by getenv-file. With --via=PROGRAM, each run
// is PROGRAM drvline (qemu-user for another machine's drvline); the stack
// and getenv-file tests are then skipped, since they would reach PROGRAM,
// not drvline.
// SPDX-License-Identifier: ISC
#include "table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string bin, via, getenv_file;

struct Result {
	int spawn_error = 0;
	int status = -1; // exit status, or 128 + signal
	std::string out, err;
};

std::string slurp(int fd)
{
	std::string s;
	char b[65536];
	ssize_t n;
	lseek(fd, 0, SEEK_SET);
	while ((n = read(fd, b, sizeof b)) > 0)
		s.append(b, (size_t)n);
	close(fd);
	return s;
}

int scratch()
{
	FILE *f = tmpfile();
	if (f == nullptr)
		return -1;
	int fd = dup(fileno(f));
	fclose(f);
	return fd;
}

// The seccomp name of this machine's system calls, where the filter below
// knows it; 0 elsewhere.
#if defined(__x86_64__) && !defined(__ILP32__)
constexpr unsigned syscall_arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__) && defined(__AARCH64EL__)
constexpr unsigned syscall_arch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned syscall_arch = 0;
#endif

// From here on, close(1) fails with EIO and closes nothing, as on a file
// system that finds a write error only then (NFS, a quota). The kernel
// answers, so this reaches the C library's own close of standard output,
// which a preloaded close() would not.
bool close_of_stdout_fails()
{
	if (syscall_arch == 0)
		return false;
	struct sock_filter f[] = {
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, syscall_arch, 1, 0),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 0, 3),
	    // the low half of the descriptor: these machines are little-endian
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 0, 1),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	};
	struct sock_fprog prog = {(unsigned short)(sizeof f / sizeof f[0]), f};
	return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
	       prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

// Runs bin with argv[1..] = args and the given environment. Standard input
// is /dev/null; standard output goes to stdout_path, or is captured when it
// is empty, or is closed when it is "-", or is a pipe with no reader when
// it is "|". A stack_kib other than 0 limits the stack to that many KiB.
// With close_fails, closing standard output fails with EIO; a machine where
// that cannot be arranged gives spawn_error ENOSYS. SIGPIPE is ignored with
// sigpipe_ignored, and takes its default action otherwise.
Result run(const std::vector<std::string> &env,
           const std::vector<std::string> &args,
           const std::string &stdout_path = "", rlim_t stack_kib = 0,
           bool close_fails = false, bool sigpipe_ignored = false)
{
	Result r;
	int out = scratch(), err = scratch();
	std::vector<char *> argv;
	if (!via.empty())
		argv.push_back(const_cast<char *>(via.c_str()));
	argv.push_back(const_cast<char *>(bin.c_str()));
	for (const std::string &a : args)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	std::vector<char *> envp;
	for (const std::string &e : env)
		envp.push_back(const_cast<char *>(e.c_str()));
	envp.push_back(nullptr);

	// The child reports a failed exec through the pipe, which exec closes.
	int fail[2];
	if (pipe2(fail, O_CLOEXEC) != 0) {
		r.spawn_error = errno;
		return r;
	}
	pid_t pid = fork();
	if (pid == 0) {
		int in = open("/dev/null", O_RDONLY);
		dup2(in, 0);
		int p[2];
		if (stdout_path == "-") {
			close(1);
		} else if (stdout_path == "|" && pipe(p) == 0) {
			close(p[0]);
			dup2(p[1], 1);
		} else if (!stdout_path.empty()) {
			int fd = open(stdout_path.c_str(), O_WRONLY);
			dup2(fd, 1);
		} else {
			dup2(out, 1);
		}
		dup2(err, 2);
		signal(SIGPIPE, sigpipe_ignored ? SIG_IGN : SIG_DFL);
		if (stack_kib != 0) {
			struct rlimit rl = {stack_kib * 1024, stack_kib * 1024};
			setrlimit(RLIMIT_STACK, &rl);
		}
		if (close_fails && !close_of_stdout_fails()) {
			int e = ENOSYS;
			(void)!write(fail[1], &e, sizeof e);
			_exit(127);
		}
		execvpe(argv[0], argv.data(), envp.data());
		int e = errno;
		(void)!write(fail[1], &e, sizeof e);
		_exit(127);
	}
	close(fail[1]);
	if (pid < 0) {
		r.spawn_error = errno;
	} else {
		int e;
		if (read(fail[0], &e, sizeof e) == (ssize_t)sizeof e)
			r.spawn_error = e;
		int st;
		while (waitpid(pid, &st, 0) < 0 && errno == EINTR)
			;
		if (r.spawn_error == 0)
			r.status = WIFEXITED(st) ? WEXITSTATUS(st)
			                         : 128 + WTERMSIG(st);
	}
	close(fail[0]);
	r.out = slurp(out);
	r.err = slurp(err);
	return r;
}

class TableCase : public testing::Test {
public:
	explicit TableCase(Case c) : c_(std::move(c)) {}
	void TestBody() override
	{
		Result r = run(c_.env, c_.args);
		ASSERT_EQ(r.spawn_error, 0) << strerror(r.spawn_error);
		EXPECT_EQ(r.out, driver + c_.line + "\n");
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.err, "");
	}

private:
	Case c_;
};

// Lost output is the one failure: exit 1, and still silence on stderr.
TEST(Output, FullDeviceExits1)
{
	Result r = run({"BLASTER=A220 I5 D1"}, {}, "/dev/full");
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "");
}

TEST(Output, ClosedStdoutExits1)
{
	Result r = run({"BLASTER=A220 I5 D1"}, {}, "-");
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "");
}

// A pipe whose reader has gone: SIGPIPE ends drvline, as it ends any tool;
// where SIGPIPE is ignored, the write fails and drvline exits 1.
TEST(Output, PipeWithNoReader)
{
	Result r = run({"BLASTER=A220 I5 D1"}, {}, "|");
	ASSERT_EQ(r.spawn_error, 0) << strerror(r.spawn_error);
	EXPECT_EQ(r.status, 128 + SIGPIPE);
	r = run({"BLASTER=A220 I5 D1"}, {}, "|", 0, false, true);
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "");
}

// Every byte was taken, but the close reports an error: the line may not
// have reached the file.
TEST(Output, ErrorAtCloseExits1)
{
	Result r = run({"BLASTER=A220 I5 D1"}, {}, "", 0, true);
	if (r.spawn_error == ENOSYS)
		GTEST_SKIP() << "no seccomp filter for this machine's calls";
	ASSERT_EQ(r.spawn_error, 0) << strerror(r.spawn_error);
	EXPECT_EQ(r.out, driver + "/P220 /D1 /I5 \n");
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "");
}

// What reaches only the program started, not drvline under it.
#define NATIVE_ONLY()                                                          \
	if (!via.empty())                                                      \
	GTEST_SKIP() << "run through " << via

// The value is static, not on the stack: a small stack is enough.
TEST(Output, SmallStack)
{
	NATIVE_ONLY();
	Result r = run({"BLASTER=A220 I5 D1 H5 P330 T6"}, {}, "", 64);
	ASSERT_EQ(r.spawn_error, 0) << strerror(r.spawn_error);
	EXPECT_EQ(r.out, driver + "/P220 /D1 /I5 \n");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
}

// The kernel passes a string of 32 pages at most, NUL included: the
// table's longest case is the longest with 4 KiB pages.
TEST(Output, KernelRefusesLongerValue)
{
	size_t max = 32 * (size_t)sysconf(_SC_PAGESIZE);
	Result r = run({"BLASTER=" + std::string(max - 8, 'x')}, {});
	EXPECT_EQ(r.spawn_error, E2BIG);
}

// A kernel with 64 KiB pages passes a string of 32 pages, 2 MiB: the
// longest value drvline holds is 2 MiB less the NUL, and a longer one
// gives exit 2 and nothing else. getenv-file hands the value over.
int value_file(std::string &path)
{
	path = testing::TempDir() + "drvline-value.XXXXXX";
	return mkstemp(path.data());
}

Result run_long(size_t n)
{
	std::string path;
	int fd = value_file(path);
	std::string v = std::string(n - 11, 'x') + " A220 I5 D1";
	EXPECT_EQ(write(fd, v.data(), v.size()), (ssize_t)v.size());
	close(fd);
	Result r = run({"LD_PRELOAD=" + getenv_file, "BLASTER_FILE=" + path,
	                "ASAN_OPTIONS=verify_asan_link_order=0"},
	               {});
	remove(path.c_str());
	return r;
}

TEST(Output, LongestValueOfAnyLinux)
{
	NATIVE_ONLY();
	Result r = run_long(2 * 1024 * 1024 - 1);
	ASSERT_EQ(r.spawn_error, 0) << strerror(r.spawn_error);
	EXPECT_EQ(r.out, driver + "/P220 /D1 /I5 \n");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
}

TEST(Output, LongerValueExits2)
{
	NATIVE_ONLY();
	Result r = run_long(2 * 1024 * 1024);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.status, 2);
	EXPECT_EQ(r.err, "Not enough memory\n");
}

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	int a = 1;
	if (argc > 1 && strncmp(argv[1], "--via=", 6) == 0)
		via = argv[a++] + 6;
	if (argc - a != 3) {
		fprintf(stderr,
		        "usage: %s [--via=PROGRAM] program cases.txt "
		        "getenv-file.so\n",
		        argv[0]);
		return 2;
	}
	bin = argv[a];
	getenv_file = argv[a + 2];
	std::vector<Case> cases;
	if (!load_cases(argv[a + 1], cases))
		return 1;
	if (one_case())
		testing::GTEST_FLAG(filter) = "Table.*";
	// The long values go through a file in the temporary folder (TMPDIR,
	// or /tmp where that is unset or empty): one that cannot be used is
	// said once, before any test.
	if (via.empty() && !one_case()) {
		std::string probe;
		int fd = value_file(probe);
		if (fd < 0) {
			std::string dir = testing::TempDir();
			if (dir.size() > 1)
				dir.pop_back(); // the slash TempDir() ends with
			fprintf(stderr,
			        "cannot make a scratch file in %s: %s\n",
			        dir.c_str(), strerror(errno));
			return 1;
		}
		close(fd);
		remove(probe.c_str());
	}
	for (const Case &c : cases)
		testing::RegisterTest(
		    "Table", c.name.c_str(), nullptr, nullptr, argv[a + 1],
		    c.lineno,
		    [c]() -> testing::Test * { return new TableCase(c); });
	return RUN_ALL_TESTS();
}
