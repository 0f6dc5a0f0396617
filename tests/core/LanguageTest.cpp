// One rule for the language everywhere: 1 is English, anything else Portuguese.
#include "Language.h"
#include "Accounts.h"
#include "DataFiles.h"
#include "Reasons.h"

#include <gtest/gtest.h>

// The rows cover zero, the single English value, its neighbours and a far value. Each row also
// runs Pick, whose first text is the Portuguese one and second the English: a flag of 1 gives
// "en", and every other listed flag gives "pt".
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
        EXPECT_EQ(Pick(LanguageOf(c.flag), "pt", "en"),
                  c.language == Language::English ? "en" : "pt");
    }
}

// The rows show how stored text is read. Blanks around it and a trailing CR LF are allowed, and a
// leading zero still reads as 1. Empty text, letters or a digit followed by a letter ("1x") give
// Portuguese, like "0" and "2".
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

// A stored flag that is neither 0 nor 1 gives the core's Portuguese texts, as it does the windows'.
TEST(Language, CoreTextsOfAnUnknownFlagArePortuguese) {
    EXPECT_EQ(PasswordAskedState(LanguageOf(3)), PasswordAskedState(Language::Portuguese));
    EXPECT_EQ(
        SaveFailedMessage(LanguageOf(3), QStringLiteral("a.ini"), QStringLiteral("x")),
        SaveFailedMessage(Language::Portuguese, QStringLiteral("a.ini"), QStringLiteral("x")));
    EXPECT_EQ(RenderReason(ReasonKind::SizeWarning, {}, LanguageOf(3)).text,
              RenderReason(ReasonKind::SizeWarning, {}, Language::Portuguese).text);
    // Without this inequality, the three equalities above would also pass if both languages shared
    // one text.
    EXPECT_NE(RenderReason(ReasonKind::SizeWarning, {}, Language::English).text,
              RenderReason(ReasonKind::SizeWarning, {}, Language::Portuguese).text);
}
