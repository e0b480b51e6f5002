/*
 * Turns one reply of a polled scale into a reading. Replies that carry a weight are told by their
 * first three characters and must have a readable field after them; the others are looked up whole
 * in a table that gives their kind and message. What matches neither way gives nothing, which
 * leaves the caller to treat the frame as unreadable.
 */
#include "CommandResponseFrames.h"

#include "FrameText.h"
#include "ScaleError.h"
#include "WeightField.h"

namespace {

TScaleReading status(TReadingKind kind, const char *message)
{
    TScaleReading r;
    r.Kind = kind;
    r.Message = message;
    return r;
}

// The weight field after a two-token head such as "S S": at least one space first.
std::optional<TWeightField> fieldAfterHead(std::string_view frame)
{
    // Index 3 is the character right after the head, so "S S12.3 g" is refused. The space is
    // passed on with the field.
    if (frame.size() < 4 || frame[3] != ' ')
        return std::nullopt;
    return readWeightField(frame.substr(3));
}

} // namespace

std::optional<TScaleReading> parseCommandResponseFrame(std::string_view frame)
{
    const std::string_view head = frame.substr(0, 3);
    if (head == "S S" || head == "S D") {
        if (const std::optional<TWeightField> field = fieldAfterHead(frame))
            return weightReading(*field, head == "S S");
        return std::nullopt;
    }
    if (head == "T S") {
        // The field only has to be readable; its value is dropped, so a tare can't reach the
        // caller as a weight.
        if (fieldAfterHead(frame))
            return status(TReadingKind::Acknowledged, scalemsg::TareDone);
        return std::nullopt;
    }

    struct Status
    {
        std::string_view Text;
        TReadingKind Kind;
        const char *Message;
    };
    static constexpr Status Statuses[] = {
        {"S I", TReadingKind::Busy, scalemsg::Busy},
        {"S +", TReadingKind::Overload, scalemsg::Overload},
        {"S -", TReadingKind::Underload, scalemsg::Underload},
        {"ES", TReadingKind::CommandError, scalemsg::SyntaxError},
        {"ET", TReadingKind::CommandError, scalemsg::TransmissionError},
        {"EL", TReadingKind::CommandError, scalemsg::LogicalError},
        {"T I", TReadingKind::CommandRefused, scalemsg::TareBusy},
        {"T +", TReadingKind::CommandRefused, scalemsg::TareOver},
        {"T -", TReadingKind::CommandRefused, scalemsg::TareUnder},
        {"Z A", TReadingKind::Acknowledged, scalemsg::ZeroDone},
        {"Z I", TReadingKind::CommandRefused, scalemsg::ZeroBusy},
        {"Z +", TReadingKind::CommandRefused, scalemsg::ZeroOver},
        {"Z -", TReadingKind::CommandRefused, scalemsg::ZeroUnder},
    };
    // The whole text is compared, not the three-character head: "ES  " becomes "ES" and matches,
    // while "S I 5" matches nothing.
    const std::string_view text = trimEnd(frame);
    for (const Status &s : Statuses)
        if (text == s.Text)
            return status(s.Kind, s.Message);
    return std::nullopt;
}
