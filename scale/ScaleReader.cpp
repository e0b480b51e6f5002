/*
 * Turns the bytes of a serial line into scale readings. The splitter cuts frames, the chosen
 * protocol's parser reads them, and for plain frames the stability clock adds the stable flag.
 * Each piece also goes to the view with its reading or the reason it gave none, and the time of
 * the last readable frame decides when the scale counts as silent.
 */
#include "ScaleReader.h"

#include "CommandResponseFrames.h"
#include "HeaderFrames.h"
#include "ScaleError.h"

TScaleReader::TScaleReader(TScaleProtocol protocol, TScaleTime openedAt, TPlainSettings plain,
                           TOpening opening)
    : m_protocol(protocol), m_traffic(scaleTraffic(protocol)), m_stability(plain),
      m_lastHeard(openedAt), m_dropFirst(opening == TOpening::MidStream)
{
}

std::vector<TScaleReading> TScaleReader::feed(std::string_view bytes, TScaleTime now)
{
    std::vector<TScaleReading> readings;
    for (const TFrame &frame : m_splitter.feed(bytes)) {
        // Tested first: a late LF belongs to the frame before, and must not use up the first-frame
        // drop or show as an empty line.
        if (frame.EndsPrevious) {
            m_view.endLast(frame.Terminator);
        } else if (m_dropFirst) {
            // Perhaps only the tail of a frame: "3.45 g" of "+   123.45 g".
            m_dropFirst = false;
            m_view.add({frame.Text + frame.Terminator, std::nullopt, scalemsg::FirstAfterOpen});
        } else if (frame.CutOff) {
            ignore(frame, scalemsg::CutOff);
        } else if (frame.Text.empty()) {
            m_view.add({frame.Terminator, std::nullopt, scalemsg::EmptyLine});
        } else if (std::optional<TScaleReading> reading = parse(frame, now)) {
            // Only a readable frame counts as a sign of life, a busy or error reply included;
            // noise and empty lines let the silence run on.
            m_lastHeard = now;
            // The view gets its copy before the next line moves the reading away.
            m_view.add({frame.Text + frame.Terminator, reading, ""});
            readings.push_back(std::move(*reading));
        } else {
            ignore(frame, scalemsg::Unreadable);
        }
    }
    return readings;
}

void TScaleReader::hangUp()
{
    if (const std::optional<TFrame> frame = m_splitter.finish())
        ignore(*frame, scalemsg::CutOff);
    m_stability.reset();
}

bool TScaleReader::silent(TScaleTime now) const
{
    // The constructor sets the last-heard time to the opening, so a scale that never answers turns
    // silent too.
    return now - m_lastHeard >= m_traffic.Silence;
}

std::optional<TScaleReading> TScaleReader::parse(const TFrame &frame, TScaleTime now)
{
    switch (m_protocol) {
    case TScaleProtocol::CommandResponse:
        return parseCommandResponseFrame(frame.Text);
    case TScaleProtocol::ContinuousHeader:
        return parseHeaderFrame(frame.Text);
    case TScaleProtocol::ContinuousPlain:
        break;
    }
    const std::optional<TPlainFrame> plain = parsePlainFrame(frame.Text);
    if (!plain)
        return std::nullopt;
    if (plain->Overload) {
        // An overload breaks the hold, so the weight after it must settle for the full time again.
        m_stability.reset();
        TScaleReading overload;
        overload.Kind = TReadingKind::Overload;
        overload.Message = scalemsg::Overload;
        return overload;
    }
    // Not stable for now; the clock below decides once the weight and its step are known in grams.
    TScaleReading reading = weightReading(plain->Field, false);
    const std::optional<double> step = lastDigitGrams(plain->Field);
    // Without both values there is nothing to time, so the reading leaves as built and the next
    // weight starts a new hold.
    if (!reading.Grams || !step) {
        m_stability.reset();
        return reading;
    }
    reading.Stable = m_stability.weigh(*reading.Grams, *step, plain->MovingMark, now);
    reading.Message = reading.Stable ? scalemsg::Stable : scalemsg::Moving;
    return reading;
}

void TScaleReader::ignore(const TFrame &frame, const char *reason)
{
    ++m_ignored;
    m_view.add({frame.Text + frame.Terminator, std::nullopt, reason});
}
