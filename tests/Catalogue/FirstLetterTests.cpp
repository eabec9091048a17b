// The apps list's section key.
#include "CatalogueFixture.h"
#include "NSManagedObject+FirstLetter.h"

namespace {
// Inserts app, file and queued records into the fixture's context and checks the section letter
// worked out for each. The letter is read in two ways, by calling the function and through
// valueForKey with the key "uppercaseFirstLetterOfName", and both have to give the same answer.
class FirstLetterTests : public CatalogueFixture {};

TEST_F(FirstLetterTests, TheFirstLetterOfTheNameUpperCased) {
    auto context = storeHelper()->managedObjectContext();
    struct Case {
        std::optional<std::string> name;
        std::optional<std::string> letter;
    };
    // The letter is one whole character, not one byte: the emoji takes four bytes and comes back
    // complete. The sharp s literal is split before "eta" because a hex escape would otherwise
    // take in the e as a further digit.
    const Case cases[] = {
        {std::string("bumblebee"), std::string("B")},
        {std::string("\xc3\x9f" "eta"), std::string("S")},             // sharp s: capital S
        {std::string("\xc3\xa9lan"), std::string("\xc3\x89")},         // é stays accented: É
        {std::string("\xf0\x9f\x8e\xb5 Tunes"), std::string("\xf0\x9f\x8e\xb5")},   // an emoji stays whole
        {std::string("9 lives"), std::string("9")},
        {std::string(""), std::string("")},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto app = insertApp(context, "x", "x");
        app->setAppName(c.name);
        EXPECT_EQ(NSManagedObjectFirstLetter::uppercaseFirstLetterOfName(*app), c.letter) << c.name.value_or("(none)");
        auto byKey = cast<NSString>(app->valueForKey("uppercaseFirstLetterOfName"));
        // A null result maps to nullopt, so an empty name (empty letter) stays distinct from a
        // missing name (no letter).
        EXPECT_EQ(byKey ? std::optional<std::string>(byKey->string()) : std::nullopt, c.letter);
    }
}

TEST_F(FirstLetterTests, ARecordWithoutAnAppNameUsesItsFileName) {
    auto context = storeHelper()->managedObjectContext();
    auto file = insertFile(context, nullptr, "\xc3\xa9t\xc3\xa9.mp3");
    EXPECT_EQ(NSManagedObjectFirstLetter::uppercaseFirstLetterOfName(*file), std::string("\xc3\x89"));
    auto queued = insertQueued(context, "zed.mp3", 0, std::nullopt, 0);
    EXPECT_EQ(NSString::textOf(queued->valueForKey("uppercaseFirstLetterOfName")), "Z");
    // With the file name cleared too, no name is left to take a letter from.
    file->setFileName(std::nullopt);
    EXPECT_FALSE(file->valueForKey("uppercaseFirstLetterOfName"));
}
}  // namespace
