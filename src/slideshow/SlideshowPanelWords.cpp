/*
 * Returns the English texts of the settings panel, one function for each text, with no shared
 * state and no required order of calls. Some texts describe limits and rules that other code
 * enforces, such as the padding range or the items a show skips. They are plain literals, not
 * derived from that code, so a change there needs a matching change here.
 */
#include "slideshow/SlideshowPanelWords.h"

namespace vt::SlideshowPanelWords {

QString panelTitle()
{
    return QStringLiteral("Slideshow");
}

QString playback()
{
    return QStringLiteral("Playback");
}

QString appearance()
{
    return QStringLiteral("Appearance");
}

QString metadata()
{
    return QStringLiteral("Metadata");
}

QString layoutSettings()
{
    return QStringLiteral("Layout Settings");
}

QString rows()
{
    return QStringLiteral("Rows");
}

QString columns()
{
    return QStringLiteral("Columns");
}

QString maxConcurrentVideos()
{
    // The number is an upper limit: SlideshowOrder::videoCap may lower it while the machine runs
    // reduced.
    return QStringLiteral("Max Concurrent Videos");
}

QString size()
{
    return QStringLiteral("Size");
}

QString zoom()
{
    return QStringLiteral("Zoom");
}

QString playbackSettings()
{
    return QStringLiteral("Playback Settings");
}

QString randomOrder()
{
    return QStringLiteral("Random Order");
}

QString twinkle()
{
    // The bracketed words set this apart from the in-turn cadence, where tiles change one after
    // another.
    return QStringLiteral("Twinkle (Random Tile)");
}

QString continuous()
{
    return QStringLiteral("Continuous");
}

QString duration()
{
    return QStringLiteral("Duration");
}

QString mapTravel()
{
    return QStringLiteral("Map Travel");
}

QString travelCut()
{
    return QStringLiteral("Cut (instant)");
}

QString travelFly()
{
    return QStringLiteral("Fly (pan across)");
}

QString travelHop()
{
    return QStringLiteral("Hop (out-and-in)");
}

QString travelBallistic()
{
    return QStringLiteral("Ballistic (arc over)");
}

QString whatTheShowIncludes()
{
    return QStringLiteral("What the Show Includes");
}

QString showDocuments()
{
    return QStringLiteral("Show documents and 3D models as pictures");
}

QString showDocumentsNote()
{
    // Has to agree with SlideshowOrder::displayable, which leaves out documents and models without
    // a thumbnail and videos known not to play. Adjacent literals are joined without a gap, so the
    // space that ends the first one separates the words.
    return QStringLiteral(
        "Documents show their first page or the desktop’s thumbnail picture, for the same time as a "
        "photo. Files with no picture, and videos Vantorelle cannot play, are skipped.");
}

QString playAudio()
{
    return QStringLiteral("Play audio files as background music");
}

QString playAudioNote()
{
    // The space at the end of the first literal keeps "The" and "music" apart once the two are
    // joined.
    return QStringLiteral("Audio files play in order as background music and repeat until the show ends. The "
                          "music fades while a video with sound plays.");
}

QString slideshowSettings()
{
    return QStringLiteral("Slideshow Settings");
}

QString padding()
{
    return QStringLiteral("Padding");
}

QString paddingPlaceholder()
{
    // The ends repeat minBorder and maxBorder of SlideshowPrefs, which clampBorder applies.
    // Changing those limits leaves this hint as it is, so both must be edited together.
    return QStringLiteral("0\u201340");
}

QString borderColor()
{
    return QStringLiteral("Border Color");
}

QString backgroundColor()
{
    return QStringLiteral("Background Color");
}

QString textSettings()
{
    return QStringLiteral("Text Settings");
}

QString textColor()
{
    return QStringLiteral("Text Color");
}

QString alignment()
{
    return QStringLiteral("Alignment");
}

QString alignLeft()
{
    return QStringLiteral("Left");
}

QString alignCenter()
{
    return QStringLiteral("Center");
}

QString alignRight()
{
    return QStringLiteral("Right");
}

QString font()
{
    return QStringLiteral("Font");
}

QString systemFont()
{
    return QStringLiteral("System");
}

QString fontSizePlaceholder()
{
    // The ends repeat minFontSize and maxFontSize of SlideshowPrefs, the limits used by
    // clampFontSize.
    return QStringLiteral("6\u201348");
}

QString showOverlay()
{
    return QStringLiteral("Show metadata overlay");
}

QString startSlideshow()
{
    return QStringLiteral("Start Slideshow");
}

QString apply()
{
    return QStringLiteral("Apply");
}

QString pause()
{
    return QStringLiteral("Pause");
}

QString resume()
{
    return QStringLiteral("Resume");
}

QString stop()
{
    return QStringLiteral("Stop");
}

QString stopped()
{
    // The sign is part of the text, as in the paused and running texts, so a caller adds none of
    // its own.
    return QStringLiteral("\u25a0 Stopped");
}

// Two heavy bars stand for the pause sign, which the installed fonts lack.
QString paused()
{
    return QStringLiteral("\u275a\u275a Paused");
}

QString running()
{
    return QStringLiteral("\u25b6 Running");
}

QString position(int current, int total)
{
    // The first arg call fills %1, the lowest marker, and the second fills %2. Digits hold no
    // marker, so the first number cannot disturb the second step. Zero gets no special form: 0 of
    // 0 gives "0 / 0".
    return QStringLiteral("%1 / %2").arg(current).arg(total);
}

} // namespace vt::SlideshowPanelWords
