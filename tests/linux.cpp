// Runs drvline as a black box on Linux: every case of the table, with an
// environment that holds BLASTER alone (or nothing), then the failures a
// table cannot express.
#include "table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string bin;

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

// Runs bin with argv[1..] = args and the given environment. Standard input
// is /dev/null; standard output goes to stdout_path, or is captured when it
// is empty, or is closed when it is "-".
Result run(const std::vector<std::string> &env,
           const std::vector<std::string> &args,
           const std::string &stdout_path = "")
{
	Result r;
	int out = scratch(), err = scratch();
	posix_spawn_file_actions_t fa;
	posix_spawn_file_actions_init(&fa);
	posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
	if (stdout_path == "-")
		posix_spawn_file_actions_addclose(&fa, 1);
	else if (!stdout_path.empty())
		posix_spawn_file_actions_addopen(&fa, 1, stdout_path.c_str(),
		                                 O_WRONLY, 0);
	else
		posix_spawn_file_actions_adddup2(&fa, out, 1);
	posix_spawn_file_actions_adddup2(&fa, err, 2);

	std::vector<char *> argv{const_cast<char *>(bin.c_str())};
	for (const std::string &a : args)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	std::vector<char *> envp;
	for (const std::string &e : env)
		envp.push_back(const_cast<char *>(e.c_str()));
	envp.push_back(nullptr);

	pid_t pid;
	r.spawn_error = posix_spawn(&pid, bin.c_str(), &fa, nullptr,
	                            argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&fa);
	if (r.spawn_error == 0) {
		int st;
		while (waitpid(pid, &st, 0) < 0 && errno == EINTR)
			;
		r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
	}
	r.out = slurp(out);
	r.err = slurp(err);
	return r;
}

std::vector<std::string> blaster(const Case &c)
{
	if (!c.set)
		return {};
	return {"BLASTER=" + c.value};
}

class TableCase : public testing::Test {
public:
	explicit TableCase(Case c) : c_(std::move(c)) {}
	void TestBody() override
	{
		Result r = run(blaster(c_), c_.args);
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

// The table's longest case is the longest there can be: one byte more and
// the kernel refuses to start the program.
TEST(Output, KernelRefusesLongerValue)
{
	Result r = run({"BLASTER=" + std::string(131064, 'x')}, {});
	EXPECT_EQ(r.spawn_error, E2BIG);
}

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	if (argc != 3) {
		fprintf(stderr, "usage: %s program cases.txt\n", argv[0]);
		return 2;
	}
	bin = argv[1];
	for (const Case &c : load_cases(argv[2]))
		testing::RegisterTest(
		    "Table", c.name.c_str(), nullptr, nullptr, argv[2],
		    c.lineno,
		    [c]() -> testing::Test * { return new TableCase(c); });
	return RUN_ALL_TESTS();
}
