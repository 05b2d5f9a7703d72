#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace vt {

class UserDefaults;

// The map window's settings as the "Map" tab edits them, through MapPrefs. Each value is read
// from the user defaults when asked for, with its fallback; a change is stored
// and, only when it differs from what was in effect, announced as
// "VT.mapPrefsChanged" with the setting's "what". The map windows and the
// slideshow follow that notice; so does the model, for changes made elsewhere.
// Main thread.
class MapSettingsModel : public QObject {
    Q_OBJECT
public:
    // The settings with a choice of texts, stored as their raw texts.
    enum class Choice { mapWindows, style, manualTravel, slideshowTravel };
    // The settings that are on or off.
    enum class Switch { thumbnailBelowPin, showsScaleBar, showLoupe, showLoupeZoomPanel };

    inline static const QString kChanged = QStringLiteral("VT.mapPrefsChanged"); // MapPrefs::changed()

    explicit MapSettingsModel(UserDefaults& defaults, QObject* parent = nullptr);
    ~MapSettingsModel() override;

    QString choice(Choice setting) const;
    // A text that is none of the setting's options is not stored.
    void setChoice(Choice setting, const QString& raw);
    bool isOn(Switch setting) const;
    void setOn(Switch setting, bool on);

    // The raw texts of a choice, in the order offered.
    static QStringList options(Choice setting);

Q_SIGNALS:
    // A map setting changed, here or elsewhere.
    void changed();

private:
    UserDefaults& m_defaults;
    quint64 m_observer = 0;
};

} // namespace vt
