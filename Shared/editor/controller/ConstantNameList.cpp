/*
 * Builds the list of reserved constant names as a string array with a blank first entry and an end
 * mark. The expression evaluator copies the names between the two into its keyword table when it
 * is constructed. The lookup gives no values, so a name is recognised without changing the number
 * it is applied to.
 */
#include "Shared/editor/controller/ConstantNameList.h"

namespace
{
// Longer names come first because the evaluator takes the first keyword that fits, ignoring case.
// With "_h" ahead of "_hBARc2", the search would stop after two characters and leave "BARc2"
// unread.
const LPCWSTR kConstantNames[] = {L"_LAMBDA_BAR_e",
                                  L"_SIGMA_0_BARN",
                                  L"_SIN2_THETA_W",
                                  L"_h_BAR_MeVs",
                                  L"_MU_B_MeV_T",
                                  L"_LAMBDA_1EV",
                                  L"_MU_N_MeV_T",
                                  L"_R_INF_EV",
                                  L"_SIGMA_SB",
                                  L"_LAMBDAT",
                                  L"_m_D_MeV",
                                  L"_m_e_MeV",
                                  L"_m_P_MeV",
                                  L"_m_P_M_E",
                                  L"_V_MOLAR",
                                  L"_hBARc2",
                                  L"_K_B_EV",
                                  L"_m_e_kg",
                                  L"_m_P_kg",
                                  L"_Alpha",
                                  L"_EPS_0",
                                  L"_e_ESU",
                                  L"_E_M_e",
                                  L"_E_M_P",
                                  L"_h_BAR",
                                  L"_hBARc",
                                  L"_m_P_u",
                                  L"_u_MeV",
                                  L"_G_SI",
                                  L"_M_Z0",
                                  L"_MU_0",
                                  L"_u_kg",
                                  L"_a_0",
                                  L"_e_C",
                                  L"_G_F",
                                  L"_G_P",
                                  L"_G_S",
                                  L"_K_B",
                                  L"_M_W",
                                  L"_N_A",
                                  L"_r_e",
                                  L"_c",
                                  L"_h",
                                  L"_g"};
} // namespace

CConstantNameList::CConstantNameList()
{
    // Keeps index 0 free, so the names start at 1, where the evaluator starts copying.
    Add(L"");
    for (LPCWSTR pszName : kConstantNames)
    {
        Add(pszName);
    }
    // The evaluator stops copying here, so a name added after this mark would not become a
    // keyword.
    Add(L"***");
}

double CConstantNameList::LookUpConstant(const CString&)
{
    // The evaluator takes 0 as "keep the operand", so "_c5" yields 5 and "_c" alone 0.
    return 0.0;
}
