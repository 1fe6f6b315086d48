/* Code the idle window never runs, kept in one place: the kernel maps a program's pages in
   large blocks (64 KB here), so one such function between two busy ones keeps its whole block
   in memory all day. The group starts and ends on such a boundary, so no busy code shares a
   block with it. Placement only; it changes nothing the code does.
   Matched by the mangled class or function name. A new screen's classes belong here too. The
   tray stays out, as the window runs parts of it at start; and identical functions are merged
   under one of their names, so a pattern that also catches small helpers (lambdas, slot
   objects) can pull a busy one in here. */
SECTIONS
{
  .text.rare ALIGN(0x10000) :
  {
    /* The screens other than Status, and their parts */
    *(.text.*14SettingsScreen* .text.*12TravelScreen* .text.*11MoneyScreen*
      .text.*13AttacksScreen* .text.*13FactionScreen* .text.*15WatchlistScreen*
      .text.*12AlertsScreen* .text.*13CreditsScreen* .text.*11CreditsInfo*
      .text.*15ForwardSettings* .text.*15HistorySettings* .text.*17WatchlistPriceRow*
      .text.*16FlyingStatusView* .text.*9TrendView* .text.*9TrendPlot*
      .text.*19TrendPlotAccessible* .text.*13DayAccessible* .text.*15ChildInterfaces*
      .text.*14PartAccessible* .text.*11UpcomingRow* .text.*14RecentAlertRow* .text.*9AttackRow*
      .text.*16CatalogMatchList*
      .text.*13MatchDelegate* .text.*11ItemCatalog* .text.*11CatalogItem* .text.*12ToggleSwitch*
      .text.*13PreferenceRow* .text.*16SegmentedControl* .text.*26SegmentedControlAccessible*
      .text.*17SegmentAccessible* .text.*18ComboBoxAccessible* .text.*10TileButton*
      .text.*15ProminentButton* .text.*10LinkButton* .text.*4Card* .text.*11shortcutRow*
      .text.*14shortcutButton* .text.*19accountScreenColumn*)
    /* What runs only when an alert is forwarded or held for quiet hours */
    *(.text.*14ForwardedAlert* .text.*8ntfyPost* .text.*11discordPost* .text.*11QtWebPoster*
      .text.*19checkForwardAddress* .text.*9HeldAlert* .text.*21quietHoursSummaryBody*)
    /* What runs only when an alert is raised, a page is opened, the plots are read or a damaged
       file is put aside */
    *(.text.*12DBusNotifier4post* .text.*15BrowserLauncher7openWeb* .text.*12XdgAutostart6toggle*
      .text.*15keepDamagedCopy* .text.*16keepDamagedAside* .text.*19keepDamagedDocument*
      .text.*18SqliteHistoryStore9rowsSince* .text.*19CanberraSoundPlayer8playOnce*
      .text.*12RecentAlerts4save* .text.*22DeliveredNotifications4save* .text.*10HeldAlerts4save*)
    /* What runs only when the keyring is locked or a key is removed */
    *(.text.*19SecretServiceClient9runPrompt* .text.*19SecretServiceClient12finishPrompt*
      .text.*19SecretServiceClient6unlock* .text.*28SecretServiceCredentialStore10deleteEach*)
    /* The demo's own members (not their lambdas, which may share a body with the real ones') */
    *(.text._ZN9quillmere18DemoNetworkSession* .text._ZNK9quillmere18DemoNetworkSession*
      .text._ZN9quillmere12DemoServices* .text._ZNK9quillmere12DemoServices*
      .text._ZN9quillmere11DemoKeyring* .text._ZNK9quillmere11DemoKeyring*)
    /* The command-line modes and the demo's history */
    *(.text.*12CheckCommand* .text.*13StatusCommand* .text.*14HistoryCommand*
      .text.*13historyReport* .text.*13statusSummary* .text.*18MemoryHistoryStore*)
    . = ALIGN(0x10000);
  }
}
INSERT BEFORE .text;
