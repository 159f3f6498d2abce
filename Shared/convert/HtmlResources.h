#pragma once

#include "Shared/framework/CString.h"

class CByteBuffer;

// Where the data that a page's addresses point to may come from. The
// default allows "data:" images only: clipboard and dropped HTML must not
// make the program read local files, shares or the network.
struct HtmlResourcePolicy
{
    // Local files, but only inside this folder (with a trailing backslash);
    // empty: no local file is read.
    CString strLocalFolder;
    // "http:" and "https:" addresses through DownloadImage.
    bool bAllowRemote = false;
};

// The policy for a page imported from a file: its folder and the network.
HtmlResourcePolicy MakeFileImportPolicy(const CString& strFilePath);

// The bytes an address points to: a "data:image" base64 address, a local
// file (relative addresses resolved in the policy's folder, never outside
// it) or a remote address, as the policy allows. False with an empty buffer
// on any failure.
bool LoadUrlData(CString strAddress, CByteBuffer& buffer, const CString& strBaseAddress,
                 const HtmlResourcePolicy& policy);
// LoadUrlData read as text: UTF-16 after an FF FE mark, else UTF-8.
bool LoadUrlText(CString strAddress, CString& strText, const CString& strBaseAddress,
                 const HtmlResourcePolicy& policy);

// The local path of a file address inside the folder, or empty when the
// address is not a file address or leads out of the folder.
CString ResolveLocalAddress(const CString& strAddress, const CString& strFolder);
