// The process-wide table of interface texts, read by number from the current
// language file and cached. Texts may be asked for from any thread. The
// shipped files are read only: a written text goes into the user's overlay
// ConfigDir()/Language/<file name>, which is read before the shipped file.
// A file that cannot be read or decoded is never taken: the texts shown stay,
// or, with none yet, the English file shipped with the program stands in,
// and behind it the English texts built into the program.
#pragma once

#include <QString>
#include <map>

#include "app/language_text_id.h"
#include "foundation/helpers/mutex_lock.h"

class CLanguage {
public:
    // Created with no file on the first call (on the main thread at start).
    static CLanguage* GetInstance();
    // Deletes the instance; a later GetInstance makes a new, empty one.
    static void Release();

    // The text of `id`, at most 258 characters; empty when no file has it
    // (before a file is taken, the built-in English texts answer).
    static QString GetString(LanguageTextId id);

    // Switches to the file at `path` and empties the cache. False, with file
    // and cache kept, when `path` is the current path (compared exactly) or
    // cannot be read or decoded into texts; then, when no file was set, the
    // shipped English file is taken (and that is logged).
    bool SetLanguageFile(const QString& path);
    // True and `out` set when a non-empty text was found; `out` is untouched
    // otherwise. Found texts are cached, missing ones read again next time.
    bool LookupString(LanguageTextId id, QString& out);
    // Writes the text under `key` (a decimal number) into the overlay. A text
    // holding CR, LF or NUL is refused (false, nothing written). Otherwise the
    // result says whether the key was cached: false for an uncached key,
    // although it was written.
    bool WriteString(const QString& key, const QString& text);

    virtual ~CLanguage();
    CLanguage(const CLanguage&) = delete;
    CLanguage& operator=(const CLanguage&) = delete;

private:
    CLanguage() = default;
    void TakeFile(const QString& path);

    // Guards the path and the cache for the whole of each call, file access
    // included.
    CMutexLock lock_;
    QString path_;
    QString overlayPath_;  // ConfigDir()/Language/<file name of path_>
    std::map<LanguageTextId, QString> cache_;

    static CLanguage* s_instance;
};
