#include "JournalEntryFromPlan.h"

#include "CastingPlan.h"
#include "JournalError.h"
#include "PourRecord.h"

#include <optional>

namespace {

[[noreturn]] void refuse(const char *reason)
{
    throw JournalError(JournalError::Kind::InvalidEntry, QString::fromUtf8(reason));
}

JournalVolumeSource journalSource(VolumeOrigin origin)
{
    switch (origin) {
    case VolumeOrigin::Prisme:
        return JournalVolumeSource::Prism;
    case VolumeOrigin::Cylindre:
        return JournalVolumeSource::Cylinder;
    case VolumeOrigin::Model:
    // The silicone of a mould is measured from its master's model: the entry
    // names that file and its SHA-256, and holds the mould's box and wall. The
    // word stays that of a model, which every program reads.
    case VolumeOrigin::Mould:
        return JournalVolumeSource::Model;
    case VolumeOrigin::Typed:
    case VolumeOrigin::None: // the volume page never left: no plan is complete then
        break;
    }
    return JournalVolumeSource::Typed;
}

GramsSource gramsSource(WeightSource source)
{
    return source == WeightSource::Scale ? GramsSource::Scale : GramsSource::Typed;
}

// The source of the weight a step ended at: that of its last weight entered.
std::optional<WeightSource> lastSourceOf(const PourRecord &record, std::size_t step)
{
    std::optional<WeightSource> source;
    for (const WeightEntry &weight : record.weights)
        if (weight.step == step)
            source = weight.source;
    return source;
}

} // namespace

JournalEntry plannedEntry(const CastingPlan &plan, const CastingFacts &facts)
{
    if (!plan.complete())
        refuse("Le résultat n'est pas complet : rien à consigner.");
    const CastingJob &job = plan.job;
    JournalEntry e;
    e.material = QString::fromStdString(job.materialName);
    e.density = plan.density;
    e.partA = job.percentA;
    e.partB = job.percentB;
    e.topPart = job.aOnTop ? TopPart::A : TopPart::B;

    e.volumeMm3 = plan.volume;
    e.volumeSource = journalSource(job.volumeSource.origin);
    if (e.volumeSource == JournalVolumeSource::Model) {
        e.modelFileName = QString::fromStdString(job.volumeSource.modelFile);
        e.modelSha256 = QString::fromStdString(job.volumeSource.modelSha256);
    }
    // A box the dialog did not measure is not recorded: the entry is never
    // refused for it.
    const MouldBoxSides &box = job.volumeSource.mouldBox;
    const double wall = job.volumeSource.mouldWallMm;
    if (job.volumeSource.origin == VolumeOrigin::Mould && box.length > 0 && box.width > 0 &&
        box.height > 0 && wall > 0)
        e.siliconeMould = SiliconeMouldBox{box.length, box.width, box.height, wall};

    // The margins the grams were made with: the defaults when they do not count.
    const CastingMargins margins = plan.countedMargins();
    e.pieces = margins.pieces;
    e.lossesPercent = margins.lossesPercent;
    e.upperResidueGrams = margins.upperResidueGrams;

    e.targetAGrams = plan.grams->A;
    e.targetBGrams = plan.grams->B;

    setFacts(e, facts);
    e.programVersion = journalProgramVersion();
    return e;
}

JournalEntry weighingEntry(const PourRecord &record, const CastingFacts &facts)
{
    if (!record.result)
        refuse("La pesée n'est pas terminée : rien à consigner.");
    JournalEntry e = plannedEntry(record.plan, facts);
    const PourResult &result = *record.result;
    for (std::size_t i = 0; i < result.steps.size(); ++i) {
        const StepResult &step = result.steps[i];
        const std::optional<WeightSource> source = lastSourceOf(record, i);
        if (!source)
            continue; // never weighed: the record holds no such step once finished
        const bool isA = step.target.product == Component::A;
        (isA ? e.realAGrams : e.realBGrams) = step.grams;
        (isA ? e.realASource : e.realBSource) = gramsSource(*source);
    }
    e.tolerancePercent = record.tolerancePercent;
    // A material of one part has no ratio to hold, so nothing to be in or out of.
    if (result.ratioErrorPercent) {
        e.ratioErrorPercent = *result.ratioErrorPercent;
        e.inTolerance = result.inTolerance;
    }
    return e;
}
