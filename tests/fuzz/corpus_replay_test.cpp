// Every seed of fuzz/corpus/<target>/ through its fuzz body, built without
// libFuzzer: the checks of the bodies hold and nothing escapes. Inputs that
// once crashed a parser are kept among the seeds, so this guards the fixes.
#include "fuzztargets.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace {

struct TSeed {
    std::string Target;
    QString Path;
};

void PrintTo(const TSeed &seed, std::ostream *out)
{
    *out << seed.Target << "/" << QDir(seed.Path).dirName().toStdString();
}

QDir CorpusDir() { return QDir(QStringLiteral(QV27K_FUZZ_CORPUS_DIR)); }

std::vector<TSeed> AllSeeds()
{
    std::vector<TSeed> seeds;
    for (const TFuzzTarget &target : FuzzTargets()) {
        const QDir dir(CorpusDir().filePath(QString::fromLatin1(target.Name)));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            seeds.push_back({target.Name, dir.filePath(name)});
    }
    return seeds;
}

class CorpusReplay : public ::testing::TestWithParam<TSeed> {};

TEST_P(CorpusReplay, BodyHoldsItsChecks)
{
    const TSeed &seed = GetParam();
    const TFuzzTarget *target = FindFuzzTarget(seed.Target);
    ASSERT_NE(target, nullptr);
    QFile file(seed.Path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << seed.Path.toStdString();
    const QByteArray bytes = file.readAll();
    try {
        EXPECT_EQ(target->Body(reinterpret_cast<const uint8_t *>(bytes.constData()),
                               size_t(bytes.size())),
                  0);
    } catch (const EFuzzCheck &e) {
        ADD_FAILURE() << e.what();
    } catch (const std::exception &e) {
        ADD_FAILURE() << "escaped: " << e.what();
    }
}

std::string SeedTestName(const ::testing::TestParamInfo<TSeed> &info)
{
    std::string name = info.param.Target + "_" + QDir(info.param.Path).dirName().toStdString();
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CorpusReplay, ::testing::ValuesIn(AllSeeds()), SeedTestName);

// A target without seeds would never be replayed, and a folder without a
// target (a misspelt name) would be silently skipped.
TEST(FuzzCorpus, EveryTargetHasSeedsAndEveryFolderATarget)
{
    std::set<std::string> targets, withSeeds, folders;
    for (const TFuzzTarget &target : FuzzTargets())
        targets.insert(target.Name);
    for (const TSeed &seed : AllSeeds())
        withSeeds.insert(seed.Target);
    for (const QString &name : CorpusDir().entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders.insert(name.toStdString());
    EXPECT_EQ(withSeeds, targets);
    EXPECT_EQ(folders, targets);
}

} // namespace
