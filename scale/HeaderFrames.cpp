/*
 * Reads one frame of a scale that names each frame's type in a header. Weights go through the
 * shared field reader, while range and error frames are matched here on text with its end spaces
 * removed.
 */
#include "HeaderFrames.h"

#include "FrameText.h"
#include "ScaleError.h"
#include "WeightField.h"

std::optional<TScaleReading> parseHeaderFrame(std::string_view frame)
{
    const std::string_view head = frame.substr(0, 3);
    if (head == "ST," || head == "US,") {
        if (const std::optional<TWeightField> field = readWeightField(frame.substr(3)))
            return weightReading(*field, head == "ST,");
        return std::nullopt;
    }

    const std::string_view text = trimEnd(frame);
    if (text == "OL" || (head == "OL," && isPrintableAscii(text))) {
        // A bare "OL" has no comma to skip, so the rest is empty and means overload; "OL, -"
        // leaves "-", an underload.
        const std::string_view rest = trimStart(text.substr(text.size() > 2 ? 3 : 2));
        TScaleReading r;
        const bool under = !rest.empty() && rest.front() == '-';
        r.Kind = under ? TReadingKind::Underload : TReadingKind::Overload;
        r.Message = under ? scalemsg::Underload : scalemsg::Overload;
        return r;
    }
    if (text.size() == 6 && head == "EC," && text[3] == 'E' && text[4] >= '0' && text[4] <= '9' &&
        text[5] >= '0' && text[5] <= '9') {
        TScaleReading r;
        r.Kind = TReadingKind::CommandError;
        r.Message = scalemsg::scaleErrorCode(text.substr(3));
        return r;
    }
    return std::nullopt;
}
