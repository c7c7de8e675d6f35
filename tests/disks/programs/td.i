| td.i - trackdisk.device for the test programs: the IOExtTD fields, the commands and the errors.
    .set IO_UNIT, 24
    .set IO_COMMAND, 28
    .set IO_ACTUAL, 32
    .set IO_LENGTH, 36
    .set IO_DATA, 40
    .set IO_OFFSET, 44
    .set IOTD_COUNT, 48
    .set IOTD_SIZE, 56
    .set IOF_QUICK, 1

    .set CMD_RESET, 1
    .set CMD_READ, 2
    .set CMD_WRITE, 3
    .set CMD_UPDATE, 4
    .set TD_MOTOR, 9
    .set TD_FORMAT, 11
    .set TD_CHANGENUM, 13
    .set TD_CHANGESTATE, 14
    .set TD_PROTSTATUS, 15
    .set TD_GETDRIVETYPE, 18
    .set TD_GETNUMTRACKS, 19
    .set TD_ADDCHANGEINT, 20
    .set ETD_READ, 0x8002

    .set _LVOBeginIO, -30       | the device's own vectors
    .set _LVOAbortIODevice, -36
