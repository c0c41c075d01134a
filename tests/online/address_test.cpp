// What is wrong with a typed address, said in the screen font's characters, and read the same
// way as the address itself is.
#include <gtest/gtest.h>

#include <string>

#include "online/net_address.h"
#include "platform/net_link.h"

namespace quindle::test {
namespace {

// Runs each typed address through both addressProblem and parseJoinAddress and holds them to one
// verdict: an address parses exactly when no problem is named. A last address shows what a
// successful parse returns, with the host in lower case and the port as a number.
TEST(Address, SaysWhatIsWrongWithSomethingThatIsNoAddress) {
    const struct {
        // The port messages differ by cause: 99999 is all digits but out of range, while 12a is
        // not a number. The 61 letters are one past the limit.
        std::string typed, problem;
    } cases[] = {
        {"my-host.example:47600", ""},
        {"192.168.1.20", ""},
        {"", "NOTHING IS TYPED"},
        {":47520", "THE NAME BEFORE THE PORT IS EMPTY"},
        {"host:", "THE PORT AFTER THE COLON IS MISSING"},
        {"host:99999", "THE PORT IS A NUMBER FROM 1 TO 65535"},
        {"host:0", "THE PORT IS A NUMBER FROM 1 TO 65535"},
        {"host:12a", "THE PORT IS A NUMBER"},
        {"host:1:2", "ONLY ONE COLON GOES BEFORE THE PORT"},
        {"my_host", "A NAME HOLDS ONLY LETTERS DIGITS FULL STOPS AND HYPHENS"},
        {"a..b", "A PART OF THE NAME BETWEEN FULL STOPS IS EMPTY"},
        {"host.", "A PART OF THE NAME BETWEEN FULL STOPS IS EMPTY"},
        {"-host", "NO PART OF A NAME STARTS OR ENDS WITH A HYPHEN"},
        {"a.-b", "NO PART OF A NAME STARTS OR ENDS WITH A HYPHEN"},
        {std::string(61, 'a'), "IT IS LONGER THAN 60 CHARACTERS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(online::addressProblem(c.typed), c.problem);
        EXPECT_EQ(online::parseJoinAddress(c.typed, defaultOnlinePort).has_value(),
                  c.problem.empty());
        // Punctuation such as ':' or '-' would fail here, which is why the messages spell out
        // COLON and HYPHEN.
        for (const char ch : c.problem) {
            EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == ' ');
        }
    }
    const auto read = online::parseJoinAddress("My-Host.Example:47600", defaultOnlinePort);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->host, "my-host.example");
    EXPECT_EQ(read->port, 47600);
}

}  // namespace
}  // namespace quindle::test
