#pragma once

// The interface of the DAB stick library libRTKDAB.so, shared by the library and the receiver that
// loads it at run time. Every entry point returns an RtdabStatus value.

#ifdef __cplusplus
extern "C" {
#endif

#define RTDAB_API __attribute__((visibility("default")))

enum RtdabStatus {
    RTDAB_FAILED = 0,
    RTDAB_SUCCESS = 1,
    RTDAB_NO_BUFFER = 2,
    RTDAB_IN_CLEAN = 3,
    RTDAB_NO_SUCH_COMPONENT = 4,
    RTDAB_ALREADY_SELECTED = 5,
};

/// Component types of RTDAB_AddServiceCom.
enum RtdabComponentType {
    RTDAB_STREAM_MODE = 0,
    RTDAB_PACKET_MODE = 1,
};

/// The bandwidth code of every DAB channel.
#define RTDAB_BANDWIDTH_DAB 2

/// FIBs with their CRCs, 32 bytes each; the word is reserved.
using RtdabFicCallback = void (*)(const unsigned char* data, int length, int reserved);
/// One logical frame of a stream-mode sub-channel; the low 8 bits of subChId are the SubChId.
using RtdabMscCallback = void (*)(const unsigned char* data, int length, int subChId);
/// One logical frame of a packet-mode sub-channel, whole packets with their CRCs.
using RtdabPacketCallback = void (*)(const unsigned char* data, int length, int reserved, int subChId);
/// Raw stream data; the stand-in never calls it.
using RtdabStreamDataCallback = void (*)(const unsigned char* data, int length, int reserved);

RTDAB_API int RTDAB_SetFICCallBack(RtdabFicCallback callback);
RTDAB_API int RTDAB_SetMSCCallBack(RtdabMscCallback callback);
RTDAB_API int RTDAB_SetPacketCallBack(RtdabPacketCallback callback);
RTDAB_API int RTDAB_SetStreamDataCallBack(RtdabStreamDataCallback callback);

RTDAB_API int RTDAB_OpenDevice(void);
RTDAB_API int RTDAB_CloseDevice(void);
/// Starts delivery; the callbacks come from one thread of the library.
RTDAB_API int RTDAB_Start(void);
/// Stops delivery and joins the library's thread: no callback follows its return.
RTDAB_API int RTDAB_Stop(void);

/// Tunes to a centre frequency in kHz. Forgets every added component; nothing of the previous
/// channel is delivered after the call returns.
RTDAB_API int RTDAB_SetFreqAndBW(int frequencyKHz, int bandwidth);
RTDAB_API int RTDAB_GetFreqAndBW(int* frequencyKHz, int* bandwidth);
RTDAB_API int RTDAB_GetTunerRange(int* lowestKHz, int* highestKHz);

/// Start address and size in capacity units; protection is option << 2 | level for the long form.
/// Returns RTDAB_ALREADY_SELECTED for a component added before.
RTDAB_API int RTDAB_AddServiceCom(int type, int subChId, int startAddress, int longForm, int tableIndex, int protection,
                                  int size, int packetAddress, int reserved);
RTDAB_API int RTDAB_DelServiceCom(int type, int subChId, int startAddress, int longForm, int tableIndex, int protection,
                                  int size, int packetAddress, int reserved);
RTDAB_API int RTDAB_ChangeSCOrg(int type, int subChId, int startAddress, int longForm, int tableIndex, int protection,
                                int size, int packetAddress, int reserved);

RTDAB_API int RTDAB_GetSignalLock(int* locked);
RTDAB_API int RTDAB_GetSignalPresent(int* present);
/// Quality and strength in percent.
RTDAB_API int RTDAB_GetSignalQuality(int* quality);
RTDAB_API int RTDAB_GetSignalStrength(int* strength);

RTDAB_API int RTDAB_DebugCMD(int command, int* value);

/// The model code of the opened stick; RTDAB_FAILED when the stick has none.
RTDAB_API int RTDAB_GetModelCode(int* model);

#ifdef __cplusplus
}
#endif
