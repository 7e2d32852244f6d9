#pragma once

// Names of the built-in constants that the server clients read from the settings.
namespace KTSettingKeys {

inline constexpr auto kKTAppAPIMsQuorin = "kKTAppAPIMsQuorin";
inline constexpr auto kKTAppChatQuorin = "kKTAppChatQuorin";
inline constexpr auto kKTAppPassportQuorin = "kKTAppPassportQuorin";
inline constexpr auto kKTAppUpgradeQuorin = "kKTAppUpgradeQuorin";
inline constexpr auto kKTAppOrderQuorin = "kKTAppOrderQuorin";
inline constexpr auto signature1Prefix = "kKTSignature1Prefix";
inline constexpr auto signature1Suffix = "kKTSignature1Suffix";
inline constexpr auto kKTApiSecret = "kKTApiSecret";
inline constexpr auto kKTUserAccountClientID = "kKTUserAccountClientID";
inline constexpr auto KKTUserAccountClientSecret = "KKTUserAccountClientSecret";
inline constexpr auto imei = "kKTImei";
// The official account's user id, and its display name (the official messages' title).
inline constexpr auto kKTOfficialUserID = "kKTOfficialUserID";
inline constexpr auto kKTOfficialUserName = "kKTOfficialUserName";

}  // namespace KTSettingKeys
