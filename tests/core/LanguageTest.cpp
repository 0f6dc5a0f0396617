// One rule for the language everywhere: 1 is English, anything else Portuguese.
#include "Language.h"
#include "Accounts.h"
#include "DataFiles.h"
#include "Reasons.h"

#include <gtest/gtest.h>

TEST(Language, OnlyOneIsEnglish) {
    const struct {
        int flag;
        Language language;
    } cases[] = {{0, Language::Portuguese},
                 {1, Language::English},
                 {2, Language::Portuguese},
                 {-1, Language::Portuguese},
                 {1000, Language::Portuguese}};
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageOf(c.flag), c.language) << c.flag;
        EXPECT_EQ(pick(c.flag, "pt", "en"), c.language == Language::English ? "en" : "pt");
    }
}

TEST(Language, StoredTextOfTheLanguageFile) {
    const struct {
        const char* text;
        Language language;
    } cases[] = {{"1", Language::English},     {" 1\r\n", Language::English},
                 {"0", Language::Portuguese},  {"2", Language::Portuguese},
                 {"", Language::Portuguese},   {"abc", Language::Portuguese},
                 {"1x", Language::Portuguese}, {"01", Language::English}};
    for (const auto& c : cases)
        EXPECT_EQ(LanguageOfStoredText(c.text), c.language) << c.text;
}

// Texts made in the core follow the same rule as the windows.
TEST(Language, CoreTextsOfAnUnknownFlagArePortuguese) {
    EXPECT_EQ(PasswordAskedState(3), PasswordAskedState(0));
    EXPECT_EQ(SaveFailedMessage(3, QStringLiteral("a.ini"), QStringLiteral("x")),
              SaveFailedMessage(0, QStringLiteral("a.ini"), QStringLiteral("x")));
    EXPECT_EQ(RenderReason(ReasonKind::SizeWarning, {}, 3).text,
              RenderReason(ReasonKind::SizeWarning, {}, 0).text);
    EXPECT_NE(RenderReason(ReasonKind::SizeWarning, {}, 1).text,
              RenderReason(ReasonKind::SizeWarning, {}, 0).text);
}
