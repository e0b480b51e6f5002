#include "CatalogueFile.h"
#include "SentenceText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The catalogue shipped in data/ reads back with the program's own reader.
TEST(StarterCatalogue, ReadsBackWithTypicalMaterials)
{
    std::vector<TMatiere> records;
    ASSERT_TRUE(readCatalogueFile(OVAREL_DATA_DIR "/matiere.ref",
                                  [&records](const TMatiere &m) { records.push_back(m); }));
    ASSERT_GE(records.size(), 8u);
    ASSERT_LE(records.size(), 12u);

    std::set<std::string> names;
    for (const TMatiere &m : records) {
        const std::string name = shortTextToUtf8(m.Reference);
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << "the name is there twice";
        EXPECT_GE(m.Densite, 1.0);
        EXPECT_LE(m.Densite, 1.6);
        EXPECT_GT(m.PartA, 0);
        EXPECT_LE(m.PartA, 100);
        EXPECT_GT(m.PartB, 0);
        EXPECT_LE(m.PartB, 100);
        EXPECT_LE(m.Transparent, 1);
        EXPECT_LE(m.AEnHaut, 1);
        EXPECT_EQ(m.Couleur >> 24, 0u);
        // Stored sentence form: every sentence closed, no blank after a point.
        for (const ShortText *text : {&m.Description, &m.Applications}) {
            const std::string stored = shortTextToUtf8(*text);
            EXPECT_FALSE(stored.empty());
            EXPECT_EQ(stored.back(), '.');
            EXPECT_EQ(stored.find(". "), std::string::npos) << stored;
            EXPECT_FALSE(textToMemo(stored).empty());
        }
    }
}

// The mould's silicone is weighed as any material: the starter has an
// addition-cure one mixed 10 to 1 by weight, stored as it is written (the two
// parts need not add up to 100).
TEST(StarterCatalogue, HoldsAnAdditionCureSiliconeTenToOne)
{
    std::vector<TMatiere> silicones;
    ASSERT_TRUE(readCatalogueFile(OVAREL_DATA_DIR "/matiere.ref", [&](const TMatiere &m) {
        if (shortTextToUtf8(m.Reference).starts_with("Silicone d'addition"))
            silicones.push_back(m);
    }));
    ASSERT_EQ(silicones.size(), 1u);
    EXPECT_EQ(silicones[0].PartA, 100);
    EXPECT_EQ(silicones[0].PartB, 10);
    EXPECT_GE(silicones[0].Densite, 1.05);
    EXPECT_LE(silicones[0].Densite, 1.25);
}

} // namespace
