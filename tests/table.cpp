// Reads tests/cases.txt, the table of cases every harness runs: a case a
// line, its strings with their escapes, repeats and joins.
// SPDX-License-Identifier: ISC
#include "table.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

// A cursor over one line of the table: s is the line and i the next unread character. The reading
// methods advance i, so they must be called in the order the fields appear, and fail() throws to
// abandon the whole table.
struct Parser {
	std::string path;
	int lineno;
	std::string s;
	size_t i = 0;

	[[noreturn]] void fail(const std::string &why) const
	{
		throw std::runtime_error(path + ":" + std::to_string(lineno) +
		                         ": " + why);
	}

	// Also skips blanks, so parse() calls it between fields even where it ignores the result. A #
	// counts as a comment only here; word() and str() take one as ordinary text.
	bool at_end()
	{
		while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
			i++;
		return i == s.size() || s[i] == '#';
	}

	std::string word()
	{
		size_t b = i;
		while (i < s.size() && !std::isspace((unsigned char)s[i]))
			i++;
		return s.substr(b, i - b);
	}

	int hex(char c)
	{
		if (!std::isxdigit((unsigned char)c))
			fail("bad \\x escape");
		return std::isdigit((unsigned char)c)
		           ? c - '0'
		           : std::tolower(c) - 'a' + 10;
	}

	// "piece"[*N] joined by +, with no space in between.
	std::string str()
	{
		std::string out;
		for (;;) {
			if (i >= s.size() || s[i] != '"')
				fail("expected a string in double quotes");
			std::string piece;
			for (i++; i < s.size() && s[i] != '"'; i++) {
				char c = s[i];
				if (c != '\\') {
					piece += c;
					continue;
				}
				if (++i == s.size())
					fail("unfinished escape");
				switch (s[i]) {
				case '\\': piece += '\\'; break;
				case '"': piece += '"'; break;
				case 't': piece += '\t'; break;
				case 'r': piece += '\r'; break;
				case 'n': piece += '\n'; break;
				case 'x':
					// i is on the x, so both digits must lie at i + 1 and i + 2 inside the line.
					if (i + 2 >= s.size())
						fail("bad \\x escape");
					// \x4F gives 4 * 16 + 15 = 79.
					piece += (char)(hex(s[i + 1]) * 16 +
					                hex(s[i + 2]));
					i += 2;
					break;
				default: fail("unknown escape");
				}
			}
			// Steps past the closing quote, or fails if the line ran out first.
			if (i++ == s.size())
				fail("unterminated string");
			long n = 1;
			if (i < s.size() && s[i] == '*') {
				size_t used = 0;
				try {
					n = std::stol(s.substr(i + 1), &used);
				} catch (const std::exception &) {
					fail("bad repeat count");
				}
				if (n < 0)
					fail("bad repeat count");
				// Skips the * and the digits stol used: "ab"*3+"c" moves i by 2 to the +, and the
				// result is abababc. A count of 0 adds nothing.
				i += 1 + used;
			}
			while (n-- > 0)
				out += piece;
			if (i >= s.size() || s[i] != '+')
				return out;
			i++;
		}
	}
};

std::vector<Case> parse(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		throw std::runtime_error(path + ": cannot read");
	std::vector<Case> cases;
	std::string s;
	for (int lineno = 1; std::getline(in, s); lineno++) {
		Parser p{path, lineno, s};
		if (p.at_end())
			continue;
		Case c;
		c.lineno = lineno;
		c.name = p.word();
		p.at_end();
		// The environment takes three forms: unset leaves env empty, [...] lists whole NAME=VALUE
		// strings, and a bare string becomes the value of BLASTER.
		if (s.compare(p.i, 5, "unset") == 0) {
			p.i += 5;
		} else if (s[p.i] == '[') {
			for (p.i++; !p.at_end() && s[p.i] != ']';)
				c.env.push_back(p.str());
			if (p.i == s.size() || s[p.i++] != ']')
				p.fail("expected ] after the environment");
		} else {
			c.env.push_back("BLASTER=" + p.str());
		}
		if (p.at_end())
			p.fail("expected the printed switches");
		c.line = p.str();
		while (!p.at_end())
			c.args.push_back(p.str());
		for (const Case &o : cases)
			if (o.name == c.name)
				p.fail("case name used twice: " + c.name);
		cases.push_back(c);
	}
	// An empty table is an error, so a run cannot pass by testing nothing.
	if (cases.empty())
		throw std::runtime_error(path + ": no cases");
	return cases;
}

} // namespace

bool one_case()
{
	return getenv("DRVLINE_CASE") != nullptr;
}

bool load_cases(const std::string &path, std::vector<Case> &cases)
{
	try {
		// parse() returns only a complete table, so a failure leaves the caller's cases unchanged.
		cases = parse(path);
	} catch (const std::exception &e) {
		fprintf(stderr, "%s\n", e.what());
		return false;
	}
	if (!one_case())
		return true;
	std::string name = getenv("DRVLINE_CASE");
	for (const Case &c : cases)
		if (c.name == name) {
			// c refers into cases: the braces copy it before the assignment replaces the contents,
			// and the loop must end here because its iterators are then invalid.
			cases = {c};
			return true;
		}
	fprintf(stderr, "%s: no case is named \"%s\" (DRVLINE_CASE)\n",
	        path.c_str(), name.c_str());
	return false;
}
