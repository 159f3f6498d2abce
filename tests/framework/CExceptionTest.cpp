/*
 * Checks that the helpers throw exceptions that can be caught by reference and carry a message,
 * plus the context and error code for internet failures.
 */
#include "Shared/framework/CException.h"
#include "Shared/framework/CInternetException.h"

#include <gtest/gtest.h>

TEST(CException, ResourceAndInternetFailuresCarryTheirDetails)
{
    try
    {
        AfxThrowResourceException();
    }
    catch (CException& e)
    {
        EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CResourceException)));
        EXPECT_FALSE(e.GetErrorMessageText().IsEmpty());
    }
    try
    {
        // The context comes first and the error code second.
        AfxThrowInternetException(42, 12002);
    }
    catch (CInternetException& e)
    {
        EXPECT_EQ(12002u, e.m_dwError);
        EXPECT_EQ(42u, e.m_dwContext);
        EXPECT_FALSE(e.GetErrorMessageText().IsEmpty());
    }
}
