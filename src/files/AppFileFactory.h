#pragma once

#include "AppFile.h"
#include "FileKind.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// Makes the file objects by kind and keeps most of them for later requests
// (the rules are in FileKind). Creating an object parses its file.
//
// The GUI thread and both workers ask at the same time, so each kept object
// is handed out shared: a request that replaces it never pulls it from under
// a caller still using it. Callers still ask again for each operation rather
// than holding on, as the object may have been replaced meanwhile.
class AppFileFactory {
public:
    using Creator = std::function<std::shared_ptr<AppFile>(const wxString& name)>;

    // The application's factory, made on first use and never destroyed.
    static AppFileFactory& GetInstance();

    // Tests make their own factories; the application uses GetInstance().
    AppFileFactory();
    AppFileFactory(const AppFileFactory&) = delete;
    AppFileFactory& operator=(const AppFileFactory&) = delete;

    // The object of that kind for that name, by the kind's rule. Never null.
    std::shared_ptr<AppFile> GetFile(int kind, const wxString& name);

    // GetFile, except that a new object takes the kept one's place only when
    // it loaded (IsOk). A file that failed to load is handed to the caller
    // alone; the kept object, and so the name a later save goes to, stays.
    std::shared_ptr<AppFile> GetFileKeptIfOk(int kind, const wxString& name);

    // GetFile cast to the class the kind makes; null if it makes another.
    template <class File>
    std::shared_ptr<File> GetFileAs(int kind, const wxString& name)
    {
        return std::dynamic_pointer_cast<File>(GetFile(kind, name));
    }

    // Lets a library built on this one supply the class of a kind (the device
    // object lives with the USB link). Call before the kind is first asked for.
    void SetCreator(int kind, Creator creator);

private:
    struct Slot {
        // Guards `file` and the making of a new object of the slot's kind, so
        // two threads never both make the object only the first may make.
        std::mutex mutex;
        std::shared_ptr<AppFile> file;
    };

    std::shared_ptr<AppFile> Create(int kind, const wxString& name) const;
    std::shared_ptr<AppFile> GetKeptFile(int kind, Renewal renewal, const wxString& name,
                                         bool onlyIfOk);

    // Guards m_creators.
    mutable std::mutex m_creatorsMutex;
    std::map<int, Creator> m_creators;
    std::array<Slot, kKeptKindSlots> m_slots;
};
