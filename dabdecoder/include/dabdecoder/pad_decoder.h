#pragma once

// Programme-associated data decoder (ETSI EN 300 401, clause 7: F-PAD and X-PAD): splits the X-PAD into
// application sub-fields, assembles data groups per registered X-PAD application and decodes the
// dynamic label with DL Plus (ETSI TS 102 980) itself.

#include <cstdint>

struct DabPadDecoder;

enum DabPadStatus : int {
    kDabPadOk = 0,
    kDabPadMissingResource = 1,
    kDabPadNoXpad = 2,
    kDabPadReservedParameter = 3,
    kDabPadNoContentsIndicator = 4,
    kDabPadCallbackFailed = 6,
};

constexpr int kDabPadMaxApplications = 23;
constexpr std::uint8_t kXpadDynamicLabel = 2;

/// Called with a complete data group in the application's buffer. Non-zero means failure.
using DabPadCallback = int (*)(const std::uint8_t* data, std::uint32_t size, void* user);

struct DabPadLabelInfo {
    std::uint8_t dlPlusValid;
    std::uint8_t lastCommand;
    const std::uint8_t* dlPlus; ///< DL Plus command body: valid until the next DABPAD_Process or DABPAD_Init
    std::uint32_t dlPlusLength;
    const std::uint8_t* label; ///< label bytes in the character set below; same lifetime
    std::uint16_t labelLength; ///< 0: no label
    std::uint8_t charset;
    std::uint8_t changeCounter;
};

DabPadDecoder* DABPAD_Create();
int DABPAD_Init(DabPadDecoder* decoder);
/// Re-initialises; with reRegister set, registers the first dynamic-label application again.
int DABPAD_Reset(std::uint8_t reRegister, DabPadDecoder* decoder);
int DABPAD_RegisterApplication(std::uint8_t* buffer, std::uint32_t bufferSize, DabPadCallback callback, void* user,
                               std::uint8_t xpadApplicationType, std::uint8_t dataGroupFlag, DabPadDecoder* decoder);
int DABPAD_UnregisterApplication(std::uint8_t xpadApplicationType, DabPadDecoder* decoder);
/// One PAD field, in frame order: X-PAD (reversed), then the 2 F-PAD bytes last.
int DABPAD_Process(const std::uint8_t* pad, std::uint32_t length, DabPadDecoder* decoder);
/// The dynamic-label change counter: moves on a new label and on new DL Plus data.
int DABPAD_GetLabelToggle(std::uint8_t* changeCounter, const DabPadDecoder* decoder);
int DABPAD_GetDynamicLabel(DabPadLabelInfo* info, const DabPadDecoder* decoder);
/// The 2-bit state of F-PAD type 2 (0..2); 1 for a null handle.
int DABPAD_GetState(const DabPadDecoder* decoder);
/// The built-in dynamic-label application; user is the decoder.
int DABPAD_DynamicLabelCallback(const std::uint8_t* data, std::uint32_t size, void* user);
int DABPAD_Free(DabPadDecoder* decoder);
