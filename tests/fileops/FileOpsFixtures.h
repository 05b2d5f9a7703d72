#pragma once

#include "fileops/FilePrompts.h"
#include "library/ImageLibrary.h"
#include "support/RecordingChecks.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace vt::test {

// Answers the file operations' questions as a script says (the first button
// when the script has run out) and keeps every alert asked.
struct ScriptedPrompts : FilePrompts {
    QList<Alert> asked;
    QList<int> answers;
    Answer ask(const Alert& alert) override
    {
        asked.append(alert);
        return { answers.isEmpty() ? 0 : answers.takeFirst(), false };
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const Alert& alert : asked)
            texts << alert.message;
        return texts;
    }
};

// A catalog of real files in a temporary folder, with a Trash of its own.
struct FileCatalog {
    TempFolder home;
    ScopedEnv homeVar { "HOME", home.path().toUtf8() };
    ScopedEnv dataVar { "XDG_DATA_HOME", (home.path() + "/data").toUtf8() };
    TempFolder photos;
    ImageLibrary library;
    RecordingChecks checks;
    std::shared_ptr<ScriptedPrompts> prompts = std::make_shared<ScriptedPrompts>();
    int beeps = 0;

    FileCatalog()
    {
        library.setFileChecks(&checks);
        QObject::connect(&library, &ImageLibrary::beepWanted, [this] { ++beeps; });
    }
    ~FileCatalog() { library.setFileChecks(nullptr); }

    // Items of files with these names (and these bytes).
    QList<ImageAsset> add(const QStringList& names)
    {
        QList<ImageAsset> items = library.assets.get();
        QList<ImageAsset> made;
        for (const QString& name : names) {
            const QString path = photos.file(name);
            QDir().mkpath(QFileInfo(path).path());
            photos.write(name, name.toUtf8());
            ImageAsset asset(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
            asset.setIdentity(FileIdentity::of(path));
            asset.setLabel(LabelColor::green);
            made << asset;
        }
        library.assets.set(items + made);
        return made;
    }
    QStringList paths() const
    {
        QStringList all;
        for (const ImageAsset& asset : library.assets.get())
            all << asset.path();
        return all;
    }
    QString trashFiles() const { return home.path() + QStringLiteral("/data/Trash/files"); }
    QStringList trashed() const
    {
        return QDir(trashFiles()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace vt::test
