/*
 * Builds the root of the item tree and, on request, fills it with ready-made sample sections that
 * are kept as static tables in depth-first order. The public methods prepare and save the root
 * first, because the sections hang below it. For each chosen section a short-lived
 * CSampleTreeBuilder then walks the table with one shared index, turns keys into captions of the
 * current language and adds folders and notes through the data center. The depth numbers alone
 * define the nesting, so the order of the rows matters.
 */
#include "DataCenter.h"

#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/NoteItem.h"

namespace
{
// kNumbered and kKeyNumbered both make AddLevel replay an entry. Caption tests kLiteral first and
// kKeyNumbered next, so a literal caption never receives a number. The copy number goes into the
// caption of the flagged entry alone; the entries below it keep their plain captions.
enum SampleFlags : UINT
{
    kFolder = 0x01,
    kTask = 0x02,
    kExpanded = 0x04,
    kBold = 0x08,
    kLiteral = 0x10,      // the caption is the text itself, not a language key
    kNumbered = 0x20,     // the item and its subtree three times, captions + " 1".." 3"
    kTaskButLast = 0x40,  // a task in every numbered copy but the last
    kKeyNumbered = 0x80   // as kNumbered, but the digit ends the key instead
};

// One sample item: its depth below the section's parent (0-based), caption
// key (null: untitled note), icon (0: none), flags and a fixed caption number
// (0: none).
struct SampleEntry
{
    // A deeper row belongs to the nearest shallower row above it, which must be a folder exactly
    // one level up. After a note, or after a jump of two levels, no AddLevel call on the stack
    // expects the depth found, and the rest of the table is left out.
    int m_nDepth;
    LPCWSTR m_pszKey;
    int m_nIcon;
    UINT m_nFlags;
    int m_nNumber;
};

// Copies count from 1, so this is also the number of the last copy, which kTaskButLast is tested
// against.
const int kNumberedCopies = 3;
const UINT kF = kFolder;
const UINT kFT = kFolder | kTask;
// An entry without kFolder becomes a note, so no flags at all means a plain note that is not a
// task.
const UINT kN = 0;
const UINT kNT = kTask;
const UINT kSectionTop = kFolder | kExpanded | kBold;

const SampleEntry kPersonal[] = {
    {0, L"PERSONAL", 1001, kSectionTop, 0},
    {1, L"DIARY", 1008, kF, 0},
    {2, nullptr, 1016, kN, 0},
    {1, L"THOUGHTS", 1012, kF, 0},
    {2, nullptr, 1016, kN, 0},
    {1, L"QUOTES", 1022, kF, 0},
    {2, L"FUNNY", 1000, kN, 0},
    {2, L"LIFE", 1051, kN, 0},
    {2, L"FAITH", 1011, kN, 0},
    {1, L"IDEAS", 1011, kF, 0},
    {2, L"GIRT_IDEAS", 1010, kN, 0},
    {2, L"SPECIAL_OFFERS", 1037, kN, 0},
    {1, L"DECISIONS", 1030, kF, 0},
    {1, L"SHOPPING", 1036, kF, 0},
    {2, L"SHOPPING_IDEAS", 1011, kNT, 0},
    {1, L"HOBBIES", 1051, kF, 0},
    {2, L"MOVIES", 1041, kF, 0},
    {2, L"MUSIC", 1039, kF, 0},
    {3, L"LYRICS", 0, kF, 0},
    {4, nullptr, 0, kN, 0},
    {1, L"CONTACTS", 1024, kF | kBold, 0},
    {2, L"FRIENDS", 1029, kF, 0},
    {2, L"FAMILY", 1051, kF, 0},
    {2, L"SERVICES", 1029, kF, 0},
    {2, L"VIP", 1010, kF, 0},
};

// Counting rows from 0, rows 2 to 10 are PRODUCT and its subtree. They are replayed three times
// before the walk reaches the second-level IDEAS folder in row 11.
const SampleEntry kProfessional[] = {
    {0, L"PROFESSIONAL_BUSINESS", 1029, kSectionTop, 0},
    {1, L"PROJECTS", 1044, kF, 0},
    {2, L"PRODUCT", 1007, kFT | kNumbered, 0},
    {3, L"OVERVIEW", 1016, kNT, 0},
    {3, L"TASKS", 1015, kFT, 0},
    {3, L"SCHEDULE", 1014, kNT, 0},
    {3, L"ADVERT", 1031, kFT, 0},
    {4, L"DRAFTS", 0, kFT, 0},
    {4, L"PUBLISHED_ARTICALES", 1016, kFT, 0},
    {3, L"IDEAS", 1011, kNT, 0},
    {3, L"MISC", 1009, kFT, 0},
    {1, L"IDEAS", 1011, kF, 0},
    {2, L"DECISIONS", 1030, kN, 0},
    {1, L"FINANCES", 1032, kF | kBold, 0},
    {2, L"BUDGET", 1033, kN, 0},
    {2, L"BANKING", 1032, kF, 0},
    {3, L"ACCESS_CODES", 1023, kN, 0},
    {3, L"TRANSACTIONS", 0, kN, 0},
    {2, L"INVESTMENTS", 1032, kF, 0},
    {3, L"STOCKS", 0, kN, 0},
    {2, L"TAXES", 1031, kF, 0},
    {1, L"CONTACTS", 1024, kF | kBold, 0},
    {2, L"VIP", 1010, kN, 0},
    {2, L"CLIENTS", 1025, kF, 0},
    {3, L"KEY_CUSTOMERS", 1023, kN, 0},
    {3, L"INTERNATIONAL", 1029, kN, 0},
    {3, L"OTHERS", 1009, kN, 0},
    {2, L"OFFICE", 1041, kN, 0},
    {2, L"AFFILATES", 1026, kN, 0},
    {2, L"SUPPLIERS", 1034, kF, 0},
    {2, L"OTHERS", 1009, kN, 0},
    {1, L"TRIPS", 1020, kF, 0},
    {2, L"TRIP", 1035, kFT | kNumbered, 0},
    {3, L"SCHEDULE", 1014, kNT, 0},
    {3, L"TICKETS", 1024, kNT, 0},
    {3, L"HOTEL", 1013, kNT, 0},
    {3, L"CAR_RENTAL", 1035, kNT, 0},
    {3, L"ADDRESSES", 1008, kTaskButLast, 0},
    {2, L"RESUME", 1007, kN, 0},
};

// DISCIPLINE needs three language texts, under keys ending in DISCIPLINE1, DISCIPLINE2 and
// DISCIPLINE3.
const SampleEntry kSchool[] = {
    {0, L"SCHOOL", 1028, kSectionTop, 0},
    {1, L"SCHEDULE", 1014, kN, 0},
    {1, L"TOPICS", 1018, kF, 0},
    {2, L"DISCIPLINE", 1008, kFT | kKeyNumbered, 0},
    {3, L"LECTURES", 1016, kFT, 0},
    {3, L"QUOTES", 1022, kFT, 0},
    {3, L"EXCERCISES", 1018, kFT, 0},
    {3, L"HOMEWORK", 1005, kFT, 0},
    {1, L"SPECIAL", 1013, kF, 0},
    {1, L"FAVORITES", 1051, kF, 0},
    {1, L"MISC", 1009, kF, 0},
};

const SampleEntry kFamily[] = {
    {0, L"FAMILY_RECORDS", 1051, kSectionTop, 0},
    {1, L"HEALTH", 1053, kF, 0},
    {2, L"FITNESS", 0, kF, 0},
    {3, L"STRATEGY", 1007, kN, 0},
    {3, L"SCHEDULE", 1014, kN, 0},
    {2, L"DIETING", 1052, kF, 0},
    {3, L"SCHEDULE", 1014, kN, 0},
    {2, L"DOCTORS", 0, kF, 0},
    {3, L"RECIPES", 1025, kN, 0},
    {3, L"DENTAL", 0, kN, 0},
    {3, L"VACCINATION", 1053, kN, 0},
    {3, L"MED_HIST", 1007, kF, 0},
    {3, L"TECHNIQUE", 1011, kF, 0},
    {1, L"FOOD", 1052, kF, 0},
    {2, L"ARTICLES", 1016, kF, 0},
    {2, L"DECISIONS", 1030, kN, 0},
    {1, L"KIDS", 1001, kF, 0},
    {2, L"ACHIVEMENTS", 1012, kN, 0},
    {2, L"FUNNY_CASES", 1000, kN, 0},
    {2, L"DATES_EVENTS", 1014, kN, 0},
    {2, L"MILESTONES", 1009, kN, 0},
    {1, L"PETS", 1005, kF, 0},
    {2, L"DOCTORS", 1025, kN, 0},
    {2, L"VACCINATION", 1053, kN, 0},
};

// The three SITE rows under SOFTWARE carry fixed numbers 1 to 3 instead of kNumbered, because each
// has its own icon and a replayed row would repeat one icon.
const SampleEntry kPasswords[] = {
    {0, L"PASSW_AND_BOOKMARKS", 1023, kSectionTop, 0},
    {1, L"WEBSITES", 1020, kF, 0},
    {2, L"PORTALS", 0, kF, 0},
    {3, L"SITE", 1020, kNT | kNumbered, 0},
    {2, L"SHOPPING", 1036, kF, 0},
    {3, L"SPECIAL_OFFERS", 1037, kN, 0},
    {3, L"SITE", 1007, kNT | kNumbered, 0},
    {2, L"FORUMS", 1022, kF, 0},
    {3, L"SITE", 1026, kNT | kNumbered, 0},
    {2, L"SOFTWARE", 1042, kF, 0},
    {3, L"SITE", 1039, kNT, 1},
    {3, L"SITE", 1038, kNT, 2},
    {3, L"SITE", 1040, kNT, 3},
    {2, L"ART", 1016, kF, 0},
    {3, L"SITE", 1006, kNT | kNumbered, 0},
    {1, L"FINANCE", 1032, kF, 0},
    {2, L"BANKING", 1033, kF, 0},
    {2, L"INVESTMENTS", 1031, kF, 0},
    {1, L"EMAIL_ACCOUNTS", 1021, kF, 0},
    {2, L"Gmail", 0, kLiteral, 0},
    {2, L"Yahoo Mail", 0, kLiteral, 0},
    {1, L"MESSENGERS", 1022, kF, 0},
    {2, L"ICQ", 0, kLiteral, 0},
    {2, L"MSN Live", 0, kLiteral, 0},
    {2, L"Google Talk", 0, kLiteral, 0},
    {1, L"HOSTING", 0, kF, 0},
};

struct SampleSection
{
    const SampleEntry* m_pEntries;
    size_t m_nCount;
};

// Adds sample entries to a data center's tree; every item is found or
// appended (and stored) through the data center.
class CSampleTreeBuilder
{
public:
    CSampleTreeBuilder(CDataCenter& dataCenter, const SampleSection& section)
        : m_dataCenter(dataCenter), m_pEntries(section.m_pEntries), m_nCount(section.m_nCount),
          m_strNoteText(Text(L"WIZARDDLG_SAMPLE_TREE_NOTE_TEMPLATE_TEXT"))
    {
    }

    void Build(CFolderItem* pParent)
    {
        // Passed by reference through the whole recursion, so that a caller continues at the row
        // where the subtree it added has ended.
        size_t nIndex = 0;
        AddLevel(pParent, 0, 0, nIndex);
    }

private:
    CString Text(LPCWSTR pszKey)
    {
        CLanguage* pLanguage = m_dataCenter.GetLanguage();
        return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString();
    }

    // For copy 2, TRIP gives the text of its key followed by " 2", while DISCIPLINE gives the text
    // of the key that ends in DISCIPLINE2. An entry with neither flag uses m_nNumber, where 0 adds
    // nothing.
    CString Caption(const SampleEntry& entry, int nCopy)
    {
        if (entry.m_pszKey == nullptr)
        {
            return CString();
        }
        if ((entry.m_nFlags & kLiteral) != 0)
        {
            return entry.m_pszKey;
        }
        CString strKey = CString(L"WIZARDDLG_SAMPLE_TREE_ITEM_") + entry.m_pszKey;
        if ((entry.m_nFlags & kKeyNumbered) != 0)
        {
            strKey.AppendFormat(L"%d", nCopy);
            return Text(strKey);
        }
        CString strCaption = Text(strKey);
        int nNumber = (entry.m_nFlags & kNumbered) != 0 ? nCopy : entry.m_nNumber;
        if (nNumber > 0)
        {
            strCaption.AppendFormat(L" %d", nNumber);
        }
        return strCaption;
    }

    // Adds the entries of one depth from nIndex on under pParent; nCopy is
    // the number of the enclosing numbered copy (0 outside one).
    void AddLevel(CFolderItem* pParent, int nDepth, int nCopy, size_t& nIndex)
    {
        while (nIndex < m_nCount && m_pEntries[nIndex].m_nDepth == nDepth)
        {
            const SampleEntry& entry = m_pEntries[nIndex];
            bool bNumbered = (entry.m_nFlags & (kNumbered | kKeyNumbered)) != 0;
            // Each copy starts again from this row. For PRODUCT the index goes back to 2 for every
            // copy and stands at 11 after each, so the loop above continues behind the subtree.
            size_t nFirst = nIndex;
            for (int n = 1; n <= (bNumbered ? kNumberedCopies : 1); ++n)
            {
                nIndex = nFirst;
                // An unnumbered entry hands on the number of the copy around it. This is how
                // ADDRESSES, one level below TRIP, learns which copy it is in.
                AddEntry(pParent, entry, bNumbered ? n : nCopy, nIndex);
            }
        }
    }

    void AddEntry(CFolderItem* pParent, const SampleEntry& entry, int nCopy, size_t& nIndex)
    {
        // ADDRESSES is thus a task in copies 1 and 2 and a plain note in copy 3.
        bool bTask = (entry.m_nFlags & kTask) != 0 ||
                     ((entry.m_nFlags & kTaskButLast) != 0 && nCopy != kNumberedCopies);
        // Must precede AddLevel below, which expects the index on the first child.
        ++nIndex;
        if ((entry.m_nFlags & kFolder) == 0)
        {
            m_dataCenter.FindOrAddNote(pParent, Caption(entry, nCopy), m_strNoteText, entry.m_nIcon, bTask);
            return;
        }
        CFolderItem* pFolder =
            m_dataCenter.FindOrAddFolder(pParent, Caption(entry, nCopy), (entry.m_nFlags & kExpanded) != 0,
                                         entry.m_nIcon, bTask, (entry.m_nFlags & kBold) != 0);
        // Returns at once for a folder without deeper rows, since the next row then has another
        // depth.
        AddLevel(pFolder, entry.m_nDepth + 1, nCopy, nIndex);
    }

    // Declared before m_strNoteText because members are initialized in this order and the note
    // text is fetched through this reference.
    CDataCenter& m_dataCenter;
    const SampleEntry* m_pEntries;
    size_t m_nCount;
    CString m_strNoteText;
};

// The array length is deduced, so a row added to a table is counted without further change.
template <size_t N> SampleSection Section(const SampleEntry (&entries)[N])
{
    return SampleSection{entries, N};
}
} // namespace

bool CDataCenter::GenerateNewTree()
{
    LogPrintf(L"Generating new tree data...");
    PrepareRoot(false, false);
    // Set before the save, which writes this flag with the root's attributes.
    m_root.SetExpandedFlag(kTreeViewFiltered, true);
    return SaveFolder(&m_root, CFolderItem::kPartAll, true, true);
}

// Creates the root record when the file has none and gives the root its icon
// and caption; bKeepNamedRoot leaves an existing root with a caption alone.
void CDataCenter::PrepareRoot(bool bNotify, bool bKeepNamedRoot)
{
    bool bNewRoot = m_database.GetRecordCount(kRecordRoot) == 0;
    if (bNewRoot)
    {
        CRecordId id;
        CreateRecord(id, kTreeKindFolderItem, true);
        // The root takes over the new record's ID, without which SaveFolder would refuse it; child
        // nodes left in memory do not belong to the new record.
        m_root.SetId(id);
        m_root.DeleteChildNodes();
    }
    if (bKeepNamedRoot && !bNewRoot && !m_root.GetTitle(false).IsEmpty())
    {
        return;
    }
    m_root.GetItemExtAttributes(true)->SetIcon(kRootIcon);
    m_root.SaveAttributes();
    m_root.SetTitle(m_pLanguage != nullptr ? m_pLanguage->GetString(L"WIZARDDLG_SAMPLE_TREE_ROOT_FOLDER_NAME") : L"",
                    bNotify);
}

bool CDataCenter::GenerateSampleTree(bool bPersonal, bool bProfessional, bool bSchool, bool bFamily,
                                     bool bPasswords)
{
    LogPrintf(L"Generating deafult tree data...");
    PrepareRoot(true, true);
    m_root.SetExpandedFlag(kTreeViewFiltered, true);
    // The root's record is complete before any section is added under it, and bResult reports this
    // save.
    bool bResult = SaveFolder(&m_root, CFolderItem::kPartAll, true, true);
    // Parallel to sections below: a flag and its table must stand at the same position.
    const bool flags[] = {bPersonal, bProfessional, bSchool, bFamily, bPasswords};
    const SampleSection sections[] = {Section(kPersonal), Section(kProfessional), Section(kSchool),
                                      Section(kFamily), Section(kPasswords)};
    for (size_t i = 0; i < sizeof(flags) / sizeof(flags[0]); ++i)
    {
        if (flags[i])
        {
            CSampleTreeBuilder(*this, sections[i]).Build(&m_root);
        }
    }
    LogPrintf(L"End of deafult tree data generation");
    return bResult;
}
