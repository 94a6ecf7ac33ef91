/*
 * Declares the saved-query table layout and two keyed file declarations that share QMXSETUP.TPS,
 * and builds, wires and tears down the file and relation managers for them and for the DOSOUT,
 * TESTANY and OUTPUT files. DictionaryInit creates every manager and then initialises each
 * relation, whose file manager's Init publishes it into its Access_ pointer. DictionaryKill undoes
 * this in the same order. All manager pointers are thread_local, so each thread that uses these
 * files runs its own DictionaryInit and DictionaryKill. The Hide_ pointers own the objects, while
 * the Access_ and Relate_ pointers are what other code reads, and they are null outside that span.
 */
#include "shell/data_dictionary.h"

#include "engine/engine_state.h"
#include "globals/globals.h"
#include "globals/services.h"
#include "platform/tps/format.h"

namespace shell {

namespace fmt = tps::format;

// ---- the saved-query table's layout -------------------------------------------------

tps::TableDef QmxTableDef(std::string_view prefix) {
  // Every field, memo and key name takes this prefix; with "QMX" the first field is named
  // "QMX:SYSID".
  const std::string p = std::string(prefix) + ":";
  tps::TableDef def;
  // The running total of field lengths: fields are packed with no padding, so SYSID sits at 0, TAG
  // at 4, QUERYNAME at 5 and TPSPASSWORD at 105.
  std::uint16_t offset = 0;
  auto field = [&](const char* label, std::uint8_t type, std::uint16_t length) {
    tps::FieldDef f;
    f.type = type;
    f.offset = offset;
    f.name = p + label;
    f.length = length;
    // The number is the field's 0-based position, read before the push: SYSID 0, TAG 1, QUERYNAME
    // 2. The keys below refer to fields by these numbers.
    f.number = static_cast<std::uint16_t>(def.fields.size());
    // Only C-string fields carry a string length, equal to their byte length.
    if (type == fmt::kTypeCString) f.string_length = length;
    def.fields.push_back(std::move(f));
    offset = static_cast<std::uint16_t>(offset + length);
  };
  field("SYSID", fmt::kTypeLong, 4);
  field("TAG", fmt::kTypeByte, 1);
  field("QUERYNAME", fmt::kTypeCString, 100);
  field("TPSPASSWORD", fmt::kTypeCString, 100);
  field("INPUTTPSLOCATION", fmt::kTypeCString, 256);
  field("OUTPUTCSVLOCATION", fmt::kTypeCString, 256);
  field("DATESTAMPINEXPORT", fmt::kTypeByte, 1);
  field("NULLEMPTYSTR", fmt::kTypeByte, 1);
  field("FIELDSBYNAME", fmt::kTypeByte, 1);
  field("DATEFORMAT", fmt::kTypeCString, 14);
  field("DATETIMESEPARATOR", fmt::kTypeCString, 10);
  field("TIMEFORMAT", fmt::kTypeCString, 14);
  field("NOPREVIEW", fmt::kTypeByte, 1);
  field("RECORDS", fmt::kTypeLong, 4);
  // The sum of all field lengths, 763 bytes. The memos below take no room in the record.
  def.record_length = offset;
  // Three binary blob memos that hold text of unbounded length outside the fixed record.
  for (const char* blob : {"SELECT", "WHERE", "FIELDS"}) {
    tps::MemoDef m;
    m.name = p + blob;
    m.flags = fmt::kMemoFlagBlob | fmt::kMemoFlagBinary;
    def.memos.push_back(std::move(m));
  }
  // Each key has a single component: one field, looked up by its number.
  auto key = [&](const char* label, std::uint16_t field_number, std::uint8_t flags) {
    tps::KeyDef k;
    k.name = p + label;
    k.flags = flags;
    k.components.push_back({field_number, 0});
    def.keys.push_back(std::move(k));
  };
  // These field numbers depend on the order of the field() calls above. Inserting a field before
  // QUERYNAME would leave the keys pointing at the wrong fields.
  key("BYSYSID", 0, fmt::kKeyPrimary | fmt::kKeyOpt | fmt::kKeyNocase);
  key("BYQUERYNAME", 2, fmt::kKeyNocase);
  key("BYTAG", 1, fmt::kKeyDup | fmt::kKeyOpt | fmt::kKeyNocase);
  return def;
}

namespace {
// Both declarations open the same file name and differ only in label and name prefix.
std::unique_ptr<abc::KeyedFile> QmxDeclaration(const char* label, std::string_view prefix) {
  auto file = std::make_unique<abc::KeyedFile>(label, "QMXSETUP.TPS", QmxTableDef(prefix));
  file->table.limit_size(QMXSETUP_SIZE_LIMIT);
  return file;
}
}  // namespace

// The prefixes QMX and QMX2 keep the two views' field and key names distinct.
runtime::Threaded<abc::KeyedFile> QMXSETUP([] { return QmxDeclaration("QMXSETUP", "QMX"); });
runtime::Threaded<abc::KeyedFile> QMXSETUPAlias([] { return QmxDeclaration("QMXSETUPAlias", "QMX2"); });

// QMX() and QMX2() read and write the record buffer of their own declaration, so the two can hold
// different rows of the same file.
QmxRecord QMX() { return QmxRecord(QMXSETUP->buffer()); }
QmxRecord QMX2() { return QmxRecord(QMXSETUPAlias->buffer()); }

// ---- the thread's managers -------------------------------------------------------------

thread_local abc::FileManager* Access_QMXSETUPAlias = nullptr;
// Set only by DictionaryFileManager::Init and cleared by its Kill.
thread_local abc::FileManager* Access_QMXSETUP = nullptr;
thread_local abc::FileManager* Access_DOSOUT = nullptr;
thread_local abc::FileManager* Access_TESTANY = nullptr;
thread_local abc::FileManager* Access_OUTPUT = nullptr;
// Set by CreateFileManagers and cleared by DictionaryRelationManager::Kill.
thread_local abc::RelationManager* Relate_QMXSETUPAlias = nullptr;
thread_local abc::RelationManager* Relate_QMXSETUP = nullptr;
thread_local abc::RelationManager* Relate_DOSOUT = nullptr;
thread_local abc::RelationManager* Relate_TESTANY = nullptr;
thread_local abc::RelationManager* Relate_OUTPUT = nullptr;

namespace {

// The hidden pointers: the objects the dictionary owns.
thread_local QMXSETUPAliasFileManager* Hide_Access_QMXSETUPAlias = nullptr;
// The owners. DictionaryRelationManager::Kill deletes the file managers, and KillFileManagers
// deletes the relation managers.
thread_local QMXSETUPFileManager* Hide_Access_QMXSETUP = nullptr;
thread_local DOSOUTFileManager* Hide_Access_DOSOUT = nullptr;
thread_local TESTANYFileManager* Hide_Access_TESTANY = nullptr;
thread_local OUTPUTFileManager* Hide_Access_OUTPUT = nullptr;
thread_local QMXSETUPAliasRelationManager* Hide_Relate_QMXSETUPAlias = nullptr;
thread_local QMXSETUPRelationManager* Hide_Relate_QMXSETUP = nullptr;
thread_local DOSOUTRelationManager* Hide_Relate_DOSOUT = nullptr;
thread_local TESTANYRelationManager* Hide_Relate_TESTANY = nullptr;
thread_local OUTPUTRelationManager* Hide_Relate_OUTPUT = nullptr;

}  // namespace

void DictionaryFileManager::Init() {
  // Cleared so that the next UseFile runs the one-time setup again.
  Initialized = 0;
  switch (which_) {
    case Which::QMXSETUPAlias:
      Buffer = QMXSETUPAlias->buffer().data();
      BufferSize = QMXSETUP_RECORD_SIZE;
      // Reads Access_QMXSETUP, so QMXSETUP's manager must already be initialised on this thread or
      // this is null. InitFileManagers keeps that order.
      AliasedFile = Access_QMXSETUP;
      FileNameValue = "QMXSETUPAlias";
      File = &*QMXSETUPAlias;
      break;
    case Which::QMXSETUP:
      Buffer = QMXSETUP->buffer().data();
      BufferSize = QMXSETUP_RECORD_SIZE;
      FileNameValue = "QMXSETUP";
      File = &*QMXSETUP;
      break;
    case Which::DOSOUT:
      Buffer = engine::DOSOUT.record();
      BufferSize = files::DosFile::kRecordSize;
      FileNameValue = "DOSOUT";
      // The lambda reads the name each time it is called, so a later change to the engine's output
      // name is followed.
      FileName = [] { return engine::OutputFileName.str(); };
      break;
    case Which::TESTANY:
      // TESTANY has no record buffer of its own.
      Buffer = nullptr;
      BufferSize = 0;
      FileNameValue = "TESTANY";
      FileName = [] { return engine::InputFileName.str(); };
      break;
    case Which::OUTPUT:
      Buffer = engine::OUTPUT.record();
      BufferSize = files::AsciiFile::kRecordSize;
      FileNameValue = "OUTPUT";
      FileName = [] { return globals::GLO_OUTPUTCSVLOCATION.str(); };
      break;
  }
  SetErrors(globals::GlobalErrorManager);
  abc::FileManager::Init();
  // The manager is published only after the base Init has run.
  switch (which_) {
    case Which::QMXSETUPAlias: Access_QMXSETUPAlias = this; break;
    case Which::QMXSETUP: Access_QMXSETUP = this; break;
    case Which::DOSOUT: Access_DOSOUT = this; break;
    case Which::TESTANY: Access_TESTANY = this; break;
    case Which::OUTPUT: Access_OUTPUT = this; break;
  }
}

abc::BYTE DictionaryFileManager::UseFile(abc::BYTE mode) {
  // Any mode other than Initialize first makes sure the setup below has run, then goes on to the
  // base call with its own mode.
  if (mode != abc::UseType_Initialize) UseFile(abc::UseType_Initialize);
  if (mode == abc::UseType_Initialize && Initialized == 0) {
    InUseFile = 1;
    switch (which_) {
      case Which::QMXSETUPAlias: InitFile(*QMXSETUPAlias, globals::GlobalErrorManager); break;
      case Which::QMXSETUP: InitFile(*QMXSETUP, globals::GlobalErrorManager); break;
      case Which::DOSOUT: InitFile(engine::OutputFileName.view(), globals::GlobalErrorManager); break;
      case Which::TESTANY: InitFile(engine::InputFileName.view(), globals::GlobalErrorManager); break;
      case Which::OUTPUT: InitFile(globals::GLO_OUTPUTCSVLOCATION.view(), globals::GlobalErrorManager); break;
    }
    // Every file except the input file TESTANY may be created when it is missing.
    Create = which_ == Which::TESTANY ? 0 : 1;
    LockRecover = 10;
    if (which_ == Which::QMXSETUP) {
      // Only the BySysID key gets the third argument; it is the key QmxTableDef declares primary.
      AddKey(QMX_BySysID, "QMX:BySysID", true);
      AddKey(QMX_ByQueryName, "QMX:ByQueryName");
      AddKey(QMX_ByTag, "QMX:ByTag");
    } else if (which_ == Which::QMXSETUPAlias) {
      AddKey(QMX_BySysID, "QMX2:BySysID", true);
      AddKey(QMX_ByQueryName, "QMX2:ByQueryName");
      AddKey(QMX_ByTag, "QMX2:ByTag");
    }
  }
  return abc::FileManager::UseFile(mode);
}

void DictionaryFileManager::Kill() {
  // The base teardown runs before the Access_ pointer is cleared.
  abc::FileManager::Kill();
  switch (which_) {
    case Which::QMXSETUPAlias: Access_QMXSETUPAlias = nullptr; break;
    case Which::QMXSETUP: Access_QMXSETUP = nullptr; break;
    case Which::DOSOUT: Access_DOSOUT = nullptr; break;
    case Which::TESTANY: Access_TESTANY = nullptr; break;
    case Which::OUTPUT: Access_OUTPUT = nullptr; break;
  }
}

// Stops the owned file manager, then the relation. The file manager is deleted only after both
// have stopped. The relation object itself is left for KillFileManagers to delete.
void DictionaryRelationManager::Kill() {
  switch (which_) {
    case Which::QMXSETUPAlias:
      if (Hide_Access_QMXSETUPAlias) Hide_Access_QMXSETUPAlias->Kill();
      break;
    case Which::QMXSETUP:
      if (Hide_Access_QMXSETUP) Hide_Access_QMXSETUP->Kill();
      break;
    case Which::DOSOUT:
      if (Hide_Access_DOSOUT) Hide_Access_DOSOUT->Kill();
      break;
    case Which::TESTANY:
      if (Hide_Access_TESTANY) Hide_Access_TESTANY->Kill();
      break;
    case Which::OUTPUT:
      if (Hide_Access_OUTPUT) Hide_Access_OUTPUT->Kill();
      break;
  }
  abc::RelationManager::Kill();
  switch (which_) {
    case Which::QMXSETUPAlias:
      Relate_QMXSETUPAlias = nullptr;
      // The Access_ pointer was already cleared by the file manager's Kill above.
      delete Hide_Access_QMXSETUPAlias;
      Hide_Access_QMXSETUPAlias = nullptr;
      break;
    case Which::QMXSETUP:
      Relate_QMXSETUP = nullptr;
      delete Hide_Access_QMXSETUP;
      Hide_Access_QMXSETUP = nullptr;
      break;
    case Which::DOSOUT:
      Relate_DOSOUT = nullptr;
      delete Hide_Access_DOSOUT;
      Hide_Access_DOSOUT = nullptr;
      break;
    case Which::TESTANY:
      Relate_TESTANY = nullptr;
      delete Hide_Access_TESTANY;
      Hide_Access_TESTANY = nullptr;
      break;
    case Which::OUTPUT:
      Relate_OUTPUT = nullptr;
      delete Hide_Access_OUTPUT;
      Hide_Access_OUTPUT = nullptr;
      break;
  }
}

// SetAlias needs Relate_QMXSETUP, which CreateFileManagers sets.
void QMXSETUPAliasRelationManager::InitRelationQMXSETUPAlias() {
  Hide_Access_QMXSETUPAlias->Init();
  // Access_QMXSETUPAlias is set only by the Init just above, so swapping these two lines would
  // dereference null.
  abc::RelationManager::Init(*Access_QMXSETUPAlias, 1);
  SetAlias(*Relate_QMXSETUP);
}
void QMXSETUPRelationManager::InitRelationQMXSETUP() {
  Hide_Access_QMXSETUP->Init();
  abc::RelationManager::Init(*Access_QMXSETUP, 1);
}
void DOSOUTRelationManager::InitRelationDOSOUT() {
  Hide_Access_DOSOUT->Init();
  abc::RelationManager::Init(*Access_DOSOUT, 1);
}
void TESTANYRelationManager::InitRelationTESTANY() {
  Hide_Access_TESTANY->Init();
  abc::RelationManager::Init(*Access_TESTANY, 1);
}
void OUTPUTRelationManager::InitRelationOUTPUT() {
  Hide_Access_OUTPUT->Init();
  abc::RelationManager::Init(*Access_OUTPUT, 1);
}

// Only the Relate_ pointers are published here; the Access_ pointers stay null until
// InitFileManagers runs.
void CreateFileManagers() {
  Hide_Access_OUTPUT = new OUTPUTFileManager;
  Hide_Relate_OUTPUT = new OUTPUTRelationManager;
  Hide_Access_TESTANY = new TESTANYFileManager;
  Hide_Relate_TESTANY = new TESTANYRelationManager;
  Hide_Access_DOSOUT = new DOSOUTFileManager;
  Hide_Relate_DOSOUT = new DOSOUTRelationManager;
  Hide_Access_QMXSETUP = new QMXSETUPFileManager;
  Hide_Relate_QMXSETUP = new QMXSETUPRelationManager;
  Hide_Access_QMXSETUPAlias = new QMXSETUPAliasFileManager;
  Hide_Relate_QMXSETUPAlias = new QMXSETUPAliasRelationManager;
  Relate_OUTPUT = Hide_Relate_OUTPUT;
  Relate_TESTANY = Hide_Relate_TESTANY;
  Relate_DOSOUT = Hide_Relate_DOSOUT;
  Relate_QMXSETUP = Hide_Relate_QMXSETUP;
  Relate_QMXSETUPAlias = Hide_Relate_QMXSETUPAlias;
}

// QMXSETUP is initialised before its alias, which reads Access_QMXSETUP and Relate_QMXSETUP.
void InitFileManagers() {
  Hide_Relate_OUTPUT->InitRelationOUTPUT();
  Hide_Relate_TESTANY->InitRelationTESTANY();
  Hide_Relate_DOSOUT->InitRelationDOSOUT();
  Hide_Relate_QMXSETUP->InitRelationQMXSETUP();
  Hide_Relate_QMXSETUPAlias->InitRelationQMXSETUPAlias();
}

void KillFileManagers() {
  // Takes the pointer by reference so it is nulled after the delete. Because of the null check, a
  // second DictionaryKill, or one with no DictionaryInit before it, does nothing.
  auto kill = [](auto*& relation) {
    if (!relation) return;
    relation->Kill();
    delete relation;
    relation = nullptr;
  };
  kill(Hide_Relate_OUTPUT);
  kill(Hide_Relate_TESTANY);
  kill(Hide_Relate_DOSOUT);
  kill(Hide_Relate_QMXSETUP);
  kill(Hide_Relate_QMXSETUPAlias);
}

// Creation must finish before any initialisation, because the alias reads the other managers'
// pointers.
void DictionaryInit() {
  CreateFileManagers();
  InitFileManagers();
}

void DictionaryKill() { KillFileManagers(); }

}  // namespace shell
