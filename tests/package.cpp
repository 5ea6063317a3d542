// Checks the DOS packages as users get them: makes the FreeDOS package
// drvline.zip and the SvarDOS package drvline-VERSION.svp with its sources
// ZIP, unpacks them with Info-ZIP's unzip, then checks their layout and
// content, runs the FreeDOS package's DRVLINE.COM in DOSBox, and rebuilds
// DRVLINE.COM from its SOURCES.ZIP. Its scratch folder's name holds a
// space, as a user's folder may.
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

fs::path build, src, work;        // the build tree, its sources, scratch
fs::path pkg, svp;                // the unpacked FreeDOS and SvarDOS packages
fs::path svp_file, svp_sources;   // drvline-VERSION.svp and .zip
std::string cmake, version, made; // made: why there are no packages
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

// The lines of a CR LF text, without their ends.
std::vector<std::string> crlf_lines(const std::string &s)
{
	std::vector<std::string> lines;
	for (size_t b = 0, e; (e = s.find("\r\n", b)) != std::string::npos;
	     b = e + 2)
		lines.push_back(s.substr(b, e - b));
	return lines;
}

// The paths MANIFEST lists, in its order.
std::vector<std::string> manifest()
{
	std::vector<std::string> v;
	std::stringstream in(read_file(src / "MANIFEST"));
	for (std::string l; std::getline(in, l);)
		if (!l.empty() && l[0] != '#')
			v.push_back(l.substr(l.find(' ') + 1));
	return v;
}

// 8.3 names in upper case; the layout FreeDOS installs; deflate or store;
// CR LF text; an LSM that parses, within 80 columns.
TEST(FreeDos, LayoutAndContent)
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
	          dos_lines(read_file(src / "LICENSE")));
	for (const char *t : {"APPINFO/DRVLINE.LSM", "DOC/DRVLINE/DRVLINE.TXT",
	                      "DOC/DRVLINE/LICENSE.TXT"})
		EXPECT_TRUE(crlf(read_file(pkg / t))) << t << ": not CR LF";

	std::vector<std::string> lines =
	    crlf_lines(read_file(pkg / "APPINFO" / "DRVLINE.LSM"));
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
TEST(FreeDos, RunsInDosbox)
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
TEST(FreeDos, SourcesRebuildIt)
{
	ASSERT_EQ(made, "");
	fs::path tree = work / "src";
	std::string zip = pkg / "SOURCE" / "DRVLINE" / "SOURCES.ZIP";
	for (const Entry &e : entries(read_file(zip)))
		EXPECT_TRUE(e.name.rfind("build", 0) != 0 &&
		            e.name.find("node_modules") == std::string::npos)
		    << e.name << ": not a source";
	fs::path log = work / "rebuild.log";
	ASSERT_EQ(run_program({"unzip", "-q", zip, "-d", tree}, log), 0)
	    << read_file(log);
	ASSERT_EQ(run_program({cmake, "-S", ".", "-B", "build"}, log, tree), 0)
	    << "the build failed; see " << log;
	ASSERT_EQ(run_program({cmake, "--build", "build"}, log, tree), 0)
	    << "the build failed; see " << log;
	std::string com = read_file(tree / "build" / "DRVLINE.COM");
	EXPECT_FALSE(com.empty());
	EXPECT_TRUE(com == read_file(pkg / "BIN" / "DRVLINE.COM"))
	    << "the rebuilt DRVLINE.COM differs from the packaged one";
}

// An add-on program as SvarDOS's PKG installs it: the LSM in APPINFO, the
// program, its manual and its licence in PROGS\DRVLINE, nothing else, not
// even folder entries; stored or deflated; CR LF text; the LSM's fields
// as PKG reads them, each "name: value".
TEST(SvarDos, LayoutAndContent)
{
	ASSERT_EQ(made, "");
	std::vector<std::string> names;
	for (const Entry &e : entries(read_file(svp_file))) {
		EXPECT_TRUE(e.method == 0 || e.method == 8)
		    << e.name << ": compression method " << e.method;
		names.push_back(e.name);
	}
	EXPECT_EQ(names, (std::vector<std::string>{
	                     "APPINFO/DRVLINE.LSM", "PROGS/DRVLINE/DRVLINE.COM",
	                     "PROGS/DRVLINE/DRVLINE.TXT",
	                     "PROGS/DRVLINE/LICENSE.TXT"}));

	fs::path prog = svp / "PROGS" / "DRVLINE";
	EXPECT_EQ(read_file(prog / "DRVLINE.COM"),
	          read_file(build / "DRVLINE.COM"));
	EXPECT_EQ(read_file(prog / "DRVLINE.TXT"),
	          read_file(build / "DRVLINE.TXT"));
	EXPECT_EQ(read_file(prog / "LICENSE.TXT"),
	          dos_lines(read_file(src / "LICENSE")));
	for (const char *t :
	     {"APPINFO/DRVLINE.LSM", "PROGS/DRVLINE/DRVLINE.TXT",
	      "PROGS/DRVLINE/LICENSE.TXT"})
		EXPECT_TRUE(crlf(read_file(svp / t))) << t << ": not CR LF";

	std::map<std::string, std::string> field;
	static const std::regex fv("([a-z]+): (\\S.*)");
	for (const std::string &l :
	     crlf_lines(read_file(svp / "APPINFO" / "DRVLINE.LSM"))) {
		std::smatch m;
		ASSERT_TRUE(std::regex_match(l, m, fv)) << "not a field: " << l;
		EXPECT_LE(l.size(), 80u) << "too long: " << l;
		if (m[1] == "warn") // PKG shows each one
			continue;
		EXPECT_TRUE(field.emplace(m[1], m[2]).second)
		    << "twice: " << m[1];
	}
	EXPECT_EQ(field["version"], version);
	EXPECT_LE(field["version"].size(), 16u);
	EXPECT_NE(field["description"], "");
	EXPECT_EQ(field["hwreq"], "8086");
}

// The FreeDOS package's SOURCES.ZIP and the SvarDOS package's sources ZIP
// hold what MANIFEST lists, in its order.
TEST(Sources, WhatManifestLists)
{
	ASSERT_EQ(made, "");
	std::vector<std::string> want = manifest();
	ASSERT_FALSE(want.empty());
	for (const fs::path &zip :
	     {pkg / "SOURCE" / "DRVLINE" / "SOURCES.ZIP", svp_sources}) {
		std::vector<std::string> names;
		for (const Entry &e : entries(read_file(zip)))
			names.push_back(e.name);
		EXPECT_EQ(names, want) << zip;
	}
}

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	if (argc == 6 && !emulator_option(dosbox, argv[5]))
		argc = 0;
	if (argc != 5 && argc != 6) {
		fprintf(stderr,
		        "usage: %s BUILD-DIR CMAKE SOURCE-DIR VERSION "
		        "[--timeout=S]\n",
		        argv[0]);
		return 2;
	}
	// Under make test the builds below would take make's variables, its
	// jobserver among them, whose descriptors they do not have.
	for (const char *v : {"MAKEFLAGS", "MFLAGS", "MAKELEVEL"})
		unsetenv(v);
	build = argv[1];
	cmake = argv[2];
	src = argv[3];
	version = argv[4];
	const char *zips = "command -v zip >/dev/null && command -v unzip "
	                   ">/dev/null";
	if (system(zips) != 0)
		return skip("Info-ZIP's zip or unzip is missing: install them "
		            "(as root: tests/setup) to test the DOS packages.");
	if ((work = scratch("drvline pkg")).empty())
		return 1;
	pkg = work / "pkg";
	svp = work / "svp";
	std::string name = "drvline-" + version;
	svp_file = build / "svardos" / (name + ".svp");
	svp_sources = build / "svardos" / (name + ".zip");
	fs::path log = work / "packages.log";
	if (run_program(
	        {cmake, "--build", build, "--target", "freedos", "svardos"},
	        log) != 0)
		made =
		    "the freedos or svardos target failed:\n" + read_file(log);
	else if (run_program({"unzip", "-q", build / "drvline.zip", "-d", pkg},
	                     log) != 0 ||
	         run_program({"unzip", "-q", svp_file, "-d", svp}, log) != 0)
		made = "unzip could not unpack a package:\n" + read_file(log);
	int rc = tidy(RUN_ALL_TESTS(), work);
	// Without DOSBox the FreeDOS package was not run: the test is skipped,
	// though its other checks passed.
	std::string why = emulator_missing(dosbox);
	if (rc == 0 && !why.empty())
		return skip(why + " (The packages' other checks passed.)");
	return rc;
}
