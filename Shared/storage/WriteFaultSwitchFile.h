#pragma once

#include "Shared/framework/CFile.h"

// A system file whose writes fail as on a full disk while a switch file
// exists: lets a whole-program run make the data file's writes fail from
// outside. Only made when the environment variable QM_DATA_WRITE_FAULT names
// the switch file.
class CWriteFaultSwitchFile : public CFile
{
public:
    static const wchar_t kVariable[];

    // Null when the variable is not set.
    static CFile* CreateFromEnvironment();

    explicit CWriteFaultSwitchFile(const CString& strSwitchPath);

    void Write(const void* lpBuf, UINT nCount) override;
    void SetLength(ULONGLONG dwNewLen) override;
    void Flush() override;

private:
    void FailWhenSwitchedOn();

    CString m_strSwitchPath;
};
