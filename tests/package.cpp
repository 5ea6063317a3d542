// Checks the FreeDOS package as a user gets it: makes drvline.zip with the
// freedos target, unpacks it with Info-ZIP's unzip, then checks its layout
// and content, runs its DRVLINE.COM in DOSBox, and rebuilds DRVLINE.COM
// from its SOURCES.ZIP. Its scratch folder's name holds a space, as a
// user's folder may.
// SPDX-License-Identifier: ISC
#include "emu.h"
#include "table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

fs::path build, work, pkg; // the build tree, scratch, the unpacked package
std::string cmake, version, license, made; // made: why there is no package
Emulator dosbox;

struct Entry {
	std::string name;
	unsigned method;
};

unsigned le(const std::string &s, size_t at, int bytes)
{
	unsigned v = 0;
	for (int i = bytes - 1; i >= 0; i--)
		v = v << 8 | (unsigned char)s.at(at + i);
	return v;
}

// The entries of a ZIP file, from its central directory.
std::vector<Entry> entries(const std::string &zip)
{
	size_t end = zip.rfind("PK\x05\x06");
	if (end == std::string::npos)
		throw std::runtime_error("no end of central directory");
	std::vector<Entry> v;
	size_t at = le(zip, end + 16, 4);
	for (unsigned n = le(zip, end + 10, 2); n > 0; n--) {
		if (zip.compare(at, 4, "PK\x01\x02") != 0)
			throw std::runtime_error("bad central directory");
		size_t len = le(zip, at + 28, 2);
		v.push_back({zip.substr(at + 46, len), le(zip, at + 10, 2)});
		at += 46 + len + le(zip, at + 30, 2) + le(zip, at + 32, 2);
	}
	return v;
}

// Every line ends in CR LF, the last one too.
bool crlf(const std::string &s)
{
	for (size_t i = 0; i < s.size(); i++) {
		if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
			return false;
		if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))
			return false;
	}
	return s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0;
}

std::string dos_lines(const std::string &s)
{
	std::string d;
	for (char c : s)
		d += c == '\n' ? std::string("\r\n") : std::string(1, c);
	return d;
}

// 8.3 names in upper case; the layout FreeDOS installs; deflate or store;
// CR LF text; an LSM that parses, within 80 columns.
TEST(Package, LayoutAndContent)
{
	ASSERT_EQ(made, "");
	std::string zip = read_file(build / "drvline.zip");
	std::set<std::string> files;
	static const std::regex name83("[A-Z0-9_]{1,8}(\\.[A-Z0-9_]{1,3})?");
	for (const Entry &e : entries(zip)) {
		EXPECT_TRUE(e.method == 0 || e.method == 8)
		    << e.name << ": compression method " << e.method;
		std::string n = e.name;
		if (n.back() == '/')
			n.pop_back();
		else
			files.insert(n);
		std::stringstream parts(n);
		for (std::string p; std::getline(parts, p, '/');)
			EXPECT_TRUE(std::regex_match(p, name83))
			    << e.name << ": not an upper-case 8.3 name";
	}
	EXPECT_EQ(files, (std::set<std::string>{"APPINFO/DRVLINE.LSM",
	                                        "BIN/DRVLINE.COM",
	                                        "DOC/DRVLINE/DRVLINE.TXT",
	                                        "DOC/DRVLINE/LICENSE.TXT",
	                                        "SOURCE/DRVLINE/SOURCES.ZIP"}));

	EXPECT_EQ(read_file(pkg / "BIN" / "DRVLINE.COM"),
	          read_file(build / "DRVLINE.COM"));
	EXPECT_EQ(read_file(pkg / "DOC" / "DRVLINE" / "DRVLINE.TXT"),
	          read_file(build / "DRVLINE.TXT"));
	EXPECT_EQ(read_file(pkg / "DOC" / "DRVLINE" / "LICENSE.TXT"),
	          dos_lines(read_file(license)));
	for (const char *t : {"APPINFO/DRVLINE.LSM", "DOC/DRVLINE/DRVLINE.TXT",
	                      "DOC/DRVLINE/LICENSE.TXT"})
		EXPECT_TRUE(crlf(read_file(pkg / t))) << t << ": not CR LF";

	std::string lsm = read_file(pkg / "APPINFO" / "DRVLINE.LSM");
	std::vector<std::string> lines;
	for (size_t b = 0, e; (e = lsm.find("\r\n", b)) != std::string::npos;
	     b = e + 2)
		lines.push_back(lsm.substr(b, e - b));
	ASSERT_GE(lines.size(), 2u);
	EXPECT_EQ(lines.front(), "Begin3");
	EXPECT_EQ(lines.back(), "End");
	std::map<std::string, std::string> field;
	static const std::regex fv("([A-Za-z-]+): +(\\S.*)");
	static const std::regex more(" +(\\S.*)"); // the field goes on
	std::string last;
	for (size_t i = 1; i + 1 < lines.size(); i++) {
		EXPECT_LE(lines[i].size(), 80u) << "too long: " << lines[i];
		std::smatch m;
		if (!last.empty() && std::regex_match(lines[i], m, more)) {
			field[last] += " " + m[1].str();
			continue;
		}
		ASSERT_TRUE(std::regex_match(lines[i], m, fv))
		    << "not a field: " << lines[i];
		last = m[1];
		EXPECT_TRUE(field.emplace(m[1], m[2]).second)
		    << "twice: " << m[1];
	}
	for (const char *f : {"Title", "Version", "Entered-date", "Description",
	                      "Summary", "Keywords", "Author", "Maintained-by",
	                      "Platforms", "Copying-policy"})
		EXPECT_EQ(field.count(f), 1u) << "no " << f;
	EXPECT_EQ(field["Version"], version);
	EXPECT_TRUE(std::regex_match(field["Entered-date"],
	                             std::regex("\\d{4}-\\d\\d-\\d\\d")))
	    << field["Entered-date"];
	EXPECT_EQ(field["Copying-policy"], "ISC");
}

// The unpacked tree as C:, BIN\DRVLINE.COM prints the line.
TEST(Package, RunsInDosbox)
{
	ASSERT_EQ(made, "");
	std::string why = emulator_missing(dosbox);
	if (!why.empty()) {
		if (under_ci())
			FAIL() << why;
		GTEST_SKIP() << why;
	}
	fs::path c = work / "C";
	fs::copy(pkg, c, fs::copy_options::recursive);
	ASSERT_EQ(run_batch(dosbox, c, work,
	                    "SET BLASTER=A220 I5 D1 H5 P330 T6\r\n"
	                    "BIN\\DRVLINE.COM >GO.BAT\r\n"),
	          "");
	EXPECT_EQ(read_file(c / "GO.BAT"), driver + "/P220 /D1 /I5 \r\n");
}

// The README's build command, run in the unpacked SOURCES.ZIP, makes the
// same DRVLINE.COM, byte for byte.
TEST(Package, SourcesRebuildIt)
{
	ASSERT_EQ(made, "");
	fs::path src = work / "src";
	std::string zip = pkg / "SOURCE" / "DRVLINE" / "SOURCES.ZIP";
	for (const Entry &e : entries(read_file(zip)))
		EXPECT_TRUE(e.name.rfind("build", 0) != 0 &&
		            e.name.find("node_modules") == std::string::npos)
		    << e.name << ": not a source";
	fs::path log = work / "rebuild.log";
	ASSERT_EQ(run_program({"unzip", "-q", zip, "-d", src}, log), 0)
	    << read_file(log);
	ASSERT_EQ(run_program({cmake, "-S", ".", "-B", "build"}, log, src), 0)
	    << "the build failed; see " << log;
	ASSERT_EQ(run_program({cmake, "--build", "build"}, log, src), 0)
	    << "the build failed; see " << log;
	std::string com = read_file(src / "build" / "DRVLINE.COM");
	EXPECT_FALSE(com.empty());
	EXPECT_TRUE(com == read_file(pkg / "BIN" / "DRVLINE.COM"))
	    << "the rebuilt DRVLINE.COM differs from the packaged one";
}

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	if (argc == 6 && !emulator_option(dosbox, argv[5]))
		argc = 0;
	if (argc != 5 && argc != 6) {
		fprintf(stderr,
		        "usage: %s BUILD-DIR CMAKE LICENSE VERSION "
		        "[--timeout=S]\n",
		        argv[0]);
		return 2;
	}
	build = argv[1];
	cmake = argv[2];
	license = argv[3];
	version = argv[4];
	const char *zips = "command -v zip >/dev/null && command -v unzip "
	                   ">/dev/null";
	if (system(zips) != 0)
		return skip("Info-ZIP's zip or unzip is missing: install them "
		            "(as root: tests/setup) to test the FreeDOS "
		            "package.");
	if ((work = scratch("drvline pkg")).empty())
		return 1;
	pkg = work / "pkg";
	fs::path log = work / "freedos.log";
	if (run_program({cmake, "--build", build, "--target", "freedos"},
	                log) != 0)
		made = "the freedos target failed:\n" + read_file(log);
	else if (run_program({"unzip", "-q", build / "drvline.zip", "-d", pkg},
	                     log) != 0)
		made = "unzip could not unpack drvline.zip:\n" + read_file(log);
	int rc = tidy(RUN_ALL_TESTS(), work);
	// Without DOSBox the package was not run: the test is skipped, though
	// its other checks passed.
	std::string why = emulator_missing(dosbox);
	if (rc == 0 && !why.empty())
		return skip(why + " (The package's other checks passed.)");
	return rc;
}
